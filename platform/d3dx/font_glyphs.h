// SPDX-License-Identifier: MIT
// The glyphs of one font for the 256 byte codes, packed on shelves into one coverage atlas kept
// in memory; rows changed since the last upload are reported so the device copy can follow.
#pragma once

#include "font_face.h"

#include <array>
#include <cstdint>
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
    // An atlas that holds every byte code's glyph at this cell height, at most maxSide square.
    static int AtlasSideFor(int cellHeight, int maxSide);

    DxGlyphCache(DxFontFace &face, int atlasSide);

    // Renders the glyph on first use.
    const DxGlyph &Get(std::uint8_t code);
    // Makes the glyphs of [first, last] and the kerning of their pairs ahead of use.
    void Warm(std::uint8_t first, std::uint8_t last);
    long Kerning(std::uint8_t left, std::uint8_t right);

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
    std::array<DxGlyph, 256> m_glyphs;
    std::vector<std::int16_t> m_kerning; // 256 x 256, kUnknownKerning until asked
    DxGlyphImage m_image;
    int m_shelfX = 0;
    int m_shelfY = 0;
    int m_shelfHeight = 0;
    int m_changedTop = 0;
    int m_changedBottom = 0;
};
