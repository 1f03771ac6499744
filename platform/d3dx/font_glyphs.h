// SPDX-License-Identifier: MIT
// The glyphs of one font by character (Unicode), packed on shelves into one coverage atlas kept
// in memory; rows changed since the last upload are reported so the device copy can follow.
#pragma once

#include "font_face.h"

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct DxGlyph {
    bool made = false;
    unsigned index = 0;
    int left = 0; // box offset from the pen: right, and up from the baseline to the box's top
    int top = 0;
    int width = 0; // 0 x 0 for a glyph without ink (or one that did not fit)
    int height = 0;
    int atlasX = 0;
    int atlasY = 0;
    long advance = 0; // 1/64 pixel
};

class DxGlyphCache {
  public:
    // An atlas that holds 256 glyphs at this cell height (a language's letters, digits and
    // signs), at most maxSide square.
    static int AtlasSideFor(int cellHeight, int maxSide);

    DxGlyphCache(DxFontFace &face, int atlasSide);

    // Renders the character's glyph on first use.
    const DxGlyph &Get(std::uint32_t character);
    // Makes the glyphs of [first, last] and the kerning of their pairs ahead of use.
    void Warm(std::uint32_t first, std::uint32_t last);
    long Kerning(std::uint32_t left, std::uint32_t right);

    DxFontFace &Face() { return m_face; }
    int AtlasSide() const { return m_side; }
    const std::uint8_t *Row(int y) const { return &m_pixels[static_cast<std::size_t>(y) * m_side]; }
    // The rows [top, bottom) changed since the last call; false when none did.
    bool TakeChangedRows(int *top, int *bottom);

  private:
    bool Place(int width, int height, int *x, int *y);

    DxFontFace &m_face;
    int m_side;
    std::vector<std::uint8_t> m_pixels;
    // Latin-1's characters, ASCII among them, in tables; the others, rarer, by key.
    std::array<DxGlyph, 256> m_glyphs;
    std::unordered_map<std::uint32_t, DxGlyph> m_otherGlyphs;
    std::vector<std::int16_t> m_kerning; // 256 x 256, kUnknownKerning until asked
    std::unordered_map<std::uint64_t, std::int16_t> m_otherKerning;
    DxGlyphImage m_image;
    int m_shelfX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
    int m_changedTop = 0;
    int m_changedBottom = 0;
};
