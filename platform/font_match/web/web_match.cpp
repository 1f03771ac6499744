// SPDX-License-Identifier: MIT
// The page's face matching, without fontconfig: the page preloads Liberation Sans, which
// has Arial's metrics (what fontconfig picks for "Arial" on the desktop), in the style the program
// uses (bold; each face adds to what the page loads). Every family is answered by that face: in the
// style asked for where it is preloaded, otherwise the nearest that is, as fontconfig answers with
// its best match; never with synthetic styling.
#include "platform/font_match/font_match_export.h"

#include <cstdio>

namespace {

const char kFontFolder[] = "/fonts/LiberationSans-";
// GDI weights are the OpenType weight classes: 600 (semibold) and above take the bold face.
constexpr int kBoldFrom = 600;

bool Preloaded(const std::string &path)
{
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    return true;
}

} // namespace

bool FontMatchFile(const std::string &, int weight, bool italic, FontFileMatch *match)
{
    const bool bold = weight >= kBoldFrom;
    // The style asked for, then the one that differs in slant, then in weight, then in both.
    const char *const styles[2][2] = {{"Regular", "Italic"}, {"Bold", "BoldItalic"}};
    const char *const order[4] = {styles[bold][italic], styles[bold][!italic],
                                  styles[!bold][italic], styles[!bold][!italic]};
    for (const char *style : order) {
        const std::string path = std::string(kFontFolder) + style + ".ttf";
        if (Preloaded(path)) {
            *match = FontFileMatch();
            match->path = path;
            return true;
        }
    }
    return false;
}
