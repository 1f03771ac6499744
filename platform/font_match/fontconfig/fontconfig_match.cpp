// SPDX-License-Identifier: MIT
// The desktop's face matching: fontconfig's best match for the family, weight and slant.
#include "platform/font_match/font_match_export.h"

#include <fontconfig/fontconfig.h>

namespace {

// GDI weights are the OpenType weight classes; 0 means "don't care".
constexpr int kRegularWeight = 400;

} // namespace

bool FontMatchFile(const std::string &family, int weight, bool italic, FontFileMatch *match)
{
    if (!FcInit())
        return false;
    FcPattern *pattern = FcPatternCreate();
    if (!pattern)
        return false;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family.c_str()));
    FcPatternAddDouble(pattern, FC_WEIGHT,
                       FcWeightFromOpenTypeDouble(weight > 0 ? weight : kRegularWeight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);

    FcResult result = FcResultNoMatch;
    FcPattern *best = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!best)
        return false;

    bool found = false;
    FcChar8 *file = nullptr;
    if (FcPatternGetString(best, FC_FILE, 0, &file) == FcResultMatch && file && *file) {
        found = true;
        match->path = reinterpret_cast<const char *>(file);
        int index = 0;
        match->index = FcPatternGetInteger(best, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
        FcBool embolden = FcFalse;
        match->embolden =
            FcPatternGetBool(best, FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
        FcMatrix *matrix = nullptr;
        match->transformed =
            FcPatternGetMatrix(best, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix &&
            (matrix->xx != 1 || matrix->xy != 0 || matrix->yx != 0 || matrix->yy != 1);
        if (match->transformed) {
            match->xx = matrix->xx;
            match->xy = matrix->xy;
            match->yx = matrix->yx;
            match->yy = matrix->yy;
        }
    }
    FcPatternDestroy(best);
    return found;
}
