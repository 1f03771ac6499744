// SPDX-License-Identifier: MIT
#include "font_layout.h"
#include "platform/win32/win32_export.h"

#include <algorithm>

namespace {

// A glyph box cut to the clip rectangle; false when nothing of it is left.
bool DxCutQuad(const RECT &clip, GlTextQuad *quad)
{
    const float x0 = std::max(quad->x0, float(clip.left));
    const float y0 = std::max(quad->y0, float(clip.top));
    const float x1 = std::min(quad->x1, float(clip.right));
    const float y1 = std::min(quad->y1, float(clip.bottom));
    if (x0 >= x1 || y0 >= y1)
        return false;
    const float du = (quad->u1 - quad->u0) / (quad->x1 - quad->x0);
    const float dv = (quad->v1 - quad->v0) / (quad->y1 - quad->y0);
    GlTextQuad cut{x0,
                   y0,
                   x1,
                   y1,
                   quad->u0 + (x0 - quad->x0) * du,
                   quad->v0 + (y0 - quad->y0) * dv,
                   quad->u0 + (x1 - quad->x0) * du,
                   quad->v0 + (y1 - quad->y0) * dv};
    *quad = cut;
    return true;
}

} // namespace

int DxLayoutText(DxGlyphCache &glyphs, const char *text, std::size_t length, const RECT &rect,
                 bool clip, std::vector<GlTextQuad> *quads)
{
    if (length == 0)
        return 0;
    const DxFontFace &face = glyphs.Face();
    const float side = float(glyphs.AtlasSide());
    int lines = 1;
    long pen = long(rect.left) * 64;
    int baseline = rect.top + face.CellAscent();
    bool hasPrevious = false;
    std::uint32_t previous = 0;
    for (std::size_t at = 0; at < length;) {
        const std::uint32_t code = WinNextCharacter(text, length, &at);
        if (code == '\n') {
            ++lines;
            pen = long(rect.left) * 64;
            baseline += face.CellHeight();
            hasPrevious = false;
            continue;
        }
        if (code == '\r')
            continue;
        const DxGlyph &glyph = glyphs.Get(code);
        if (hasPrevious)
            pen += glyphs.Kerning(previous, code);
        hasPrevious = true;
        previous = code;
        const int originX = static_cast<int>((pen + 32) >> 6);
        pen += glyph.advance;
        if (glyph.width == 0 || glyph.height == 0)
            continue;
        GlTextQuad quad;
        quad.x0 = float(originX + glyph.left);
        quad.y0 = float(baseline - glyph.top);
        quad.x1 = quad.x0 + float(glyph.width);
        quad.y1 = quad.y0 + float(glyph.height);
        quad.u0 = float(glyph.atlasX) / side;
        quad.v0 = float(glyph.atlasY) / side;
        quad.u1 = float(glyph.atlasX + glyph.width) / side;
        quad.v1 = float(glyph.atlasY + glyph.height) / side;
        if (clip && !DxCutQuad(rect, &quad))
            continue;
        quads->push_back(quad);
    }
    return lines;
}
