// SPDX-License-Identifier: MIT
#include "font_face.h"

#include "platform/d3dx8.h"
#include "platform/font_match/font_match_export.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A height of 0 asks for the default cell.
constexpr int kDefaultCellHeight = 16;

} // namespace

std::unique_ptr<DxFontFace> DxFontFace::Open(const DxFontDescription &description, std::string *why)
{
    FontFileMatch match;
    if (!FontMatchFile(description.faceName, description.weight, description.italic, &match)) {
        *why = "fontconfig offers no font file";
        return nullptr;
    }
    std::unique_ptr<DxFontFace> face(new DxFontFace);
    face->m_path = match.path;
    if (FT_Init_FreeType(&face->m_library) != 0) {
        face->m_library = nullptr;
        *why = "FreeType cannot start";
        return nullptr;
    }
    if (FT_New_Face(face->m_library, match.path.c_str(), match.index, &face->m_face) != 0) {
        face->m_face = nullptr;
        *why = "FreeType cannot open " + match.path;
        return nullptr;
    }
    face->m_family = face->m_face->family_name ? face->m_face->family_name : "";
    face->m_style = face->m_face->style_name ? face->m_face->style_name : "";
    face->m_mono = description.quality == NONANTIALIASED_QUALITY;
    face->m_embolden = match.embolden;
    if (match.transformed) {
        FT_Matrix shear;
        shear.xx = static_cast<FT_Fixed>(std::lround(match.xx * 65536.0));
        shear.xy = static_cast<FT_Fixed>(std::lround(match.xy * 65536.0));
        shear.yx = static_cast<FT_Fixed>(std::lround(match.yx * 65536.0));
        shear.yy = static_cast<FT_Fixed>(std::lround(match.yy * 65536.0));
        FT_Set_Transform(face->m_face, &shear, nullptr);
    }
    if (!face->SetSize(description, why))
        return nullptr;
    return face;
}

DxFontFace::~DxFontFace()
{
    if (m_face)
        FT_Done_Face(m_face);
    if (m_library)
        FT_Done_FreeType(m_library);
}

// GDI's cell is the face's Windows ascent plus descent (the OS/2 table), or the hhea values
// where a face has no such table; a positive height is that cell, a negative one the em.
bool DxFontFace::SetSize(const DxFontDescription &description, std::string *why)
{
    FT_Face face = m_face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        *why = "the face " + m_path + " has no outlines to scale";
        return false;
    }
    const TT_OS2 *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    long ascent = face->ascender;
    long descent = -face->descender;
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        ascent = os2->usWinAscent;
        descent = os2->usWinDescent;
    }
    if (ascent + descent <= 0) {
        *why = "the face " + m_path + " has no vertical metrics";
        return false;
    }
    const double unitsPerEm = face->units_per_EM;
    const int height = description.height == 0 ? kDefaultCellHeight : description.height;
    const double emPixels =
        height > 0 ? height * unitsPerEm / double(ascent + descent) : -double(height);
    double widthPixels = emPixels;
    if (description.width != 0) {
        double average = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0
                             ? os2->xAvgCharWidth
                             : face->max_advance_width / 2.0;
        if (average <= 0) {
            *why = "the face " + m_path + " has no widths to scale";
            return false;
        }
        widthPixels = std::abs(description.width) * unitsPerEm / average;
    }
    if (FT_Set_Char_Size(face, std::lround(widthPixels * 64.0), std::lround(emPixels * 64.0), 72,
                         72) != 0) {
        *why = "FreeType cannot size the face " + m_path;
        return false;
    }
    const FT_Fixed yScale = face->size->metrics.y_scale;
    m_cellAscent = static_cast<int>((FT_MulFix(ascent, yScale) + 32) >> 6);
    m_cellHeight =
        height > 0 ? height : static_cast<int>((FT_MulFix(ascent + descent, yScale) + 32) >> 6);
    if (m_cellAscent > m_cellHeight)
        m_cellAscent = m_cellHeight;
    return true;
}

unsigned DxFontFace::GlyphIndex(std::uint32_t codepoint) const
{
    return FT_Get_Char_Index(m_face, codepoint);
}

bool DxFontFace::HasKerning() const
{
    return FT_HAS_KERNING(m_face);
}

long DxFontFace::Kerning(unsigned left, unsigned right) const
{
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(m_face, left, right, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return delta.x;
}

bool DxFontFace::Render(unsigned glyph, DxGlyphImage *image)
{
    FT_GlyphSlot slot = m_face->glyph;
    if (FT_Load_Glyph(m_face, glyph, m_mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL) != 0)
        return false;
    if (m_embolden && slot->format == FT_GLYPH_FORMAT_OUTLINE)
        FT_GlyphSlot_Embolden(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, m_mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return false;

    // Every pixel mode becomes one byte a pixel, 0..255, rows top first.
    FT_Bitmap bytes;
    FT_Bitmap_Init(&bytes);
    if (FT_Bitmap_Convert(m_library, &slot->bitmap, &bytes, 1) != 0) {
        FT_Bitmap_Done(m_library, &bytes);
        return false;
    }
    image->width = static_cast<int>(bytes.width);
    image->height = static_cast<int>(bytes.rows);
    image->left = slot->bitmap_left;
    image->top = slot->bitmap_top;
    image->advance = slot->advance.x;
    image->coverage.resize(static_cast<std::size_t>(image->width) * image->height);
    const int levels = bytes.num_grays > 1 ? bytes.num_grays - 1 : 1;
    for (int y = 0; y < image->height; ++y) {
        const int row = bytes.pitch >= 0 ? y : image->height - 1 - y;
        const unsigned char *source = bytes.buffer + static_cast<long>(row) * std::abs(bytes.pitch);
        std::uint8_t *target = &image->coverage[static_cast<std::size_t>(y) * image->width];
        for (int x = 0; x < image->width; ++x)
            target[x] = static_cast<std::uint8_t>(source[x] * 255 / levels);
    }
    FT_Bitmap_Done(m_library, &bytes);
    return true;
}
