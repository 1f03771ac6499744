// SPDX-License-Identifier: MIT
#include "font_glyphs.h"
#include "platform/report/report_export.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr int kGap = 1; // blank texels between glyphs so filtering never reads a neighbour
constexpr int kMinSide = 64;
constexpr std::int16_t kUnknownKerning = std::numeric_limits<std::int16_t>::min();

} // namespace

int DxGlyphCache::AtlasSideFor(int cellHeight, int maxSide)
{
    // 16 x 16 boxes of one cell plus the gap hold 256 glyphs of a common face.
    maxSide = std::max(maxSide, kMinSide);
    int wanted = 16 * (cellHeight + 2 * kGap);
    int side = kMinSide;
    while (side < wanted && side < maxSide)
        side *= 2;
    return std::min(side, maxSide);
}

DxGlyphCache::DxGlyphCache(DxFontFace &face, int atlasSide)
    : m_face(face), m_side(atlasSide), m_pixels(static_cast<std::size_t>(atlasSide) * atlasSide, 0)
{
    if (face.HasKerning())
        m_kerning.assign(256 * 256, kUnknownKerning);
}

bool DxGlyphCache::Place(int width, int height, int *x, int *y)
{
    if (m_shelfX + width + kGap > m_side) {
        m_shelfY += m_shelfHeight;
        m_shelfX = 0;
        m_shelfHeight = 0;
    }
    if (width + kGap > m_side || m_shelfY + height + kGap > m_side)
        return false;
    *x = m_shelfX + kGap;
    *y = m_shelfY + kGap;
    m_shelfX += width + kGap;
    m_shelfHeight = std::max(m_shelfHeight, height + kGap);
    return true;
}

const DxGlyph &DxGlyphCache::Get(std::uint32_t character)
{
    DxGlyph &glyph = character < m_glyphs.size() ? m_glyphs[character] : m_otherGlyphs[character];
    if (glyph.made)
        return glyph;
    glyph.made = true;
    glyph.index = m_face.GlyphIndex(character);
    if (!m_face.Render(glyph.index, &m_image)) {
        ReportOnce("D3DX font: FreeType could not render a glyph; it is left out");
        return glyph;
    }
    glyph.left = m_image.left;
    glyph.top = m_image.top;
    glyph.advance = m_image.advance;
    if (m_image.width == 0 || m_image.height == 0)
        return glyph;
    int x = 0, y = 0;
    if (!Place(m_image.width, m_image.height, &x, &y)) {
        ReportOnce("D3DX font: the glyph atlas is full; further glyphs are left out");
        return glyph;
    }
    glyph.width = m_image.width;
    glyph.height = m_image.height;
    glyph.atlasX = x;
    glyph.atlasY = y;
    for (int row = 0; row < glyph.height; ++row)
        std::memcpy(&m_pixels[static_cast<std::size_t>(y + row) * m_side + x],
                    &m_image.coverage[static_cast<std::size_t>(row) * glyph.width], glyph.width);
    if (m_changedTop == m_changedBottom) {
        m_changedTop = y;
        m_changedBottom = y + glyph.height;
    } else {
        m_changedTop = std::min(m_changedTop, y);
        m_changedBottom = std::max(m_changedBottom, y + glyph.height);
    }
    return glyph;
}

long DxGlyphCache::Kerning(std::uint32_t left, std::uint32_t right)
{
    if (m_kerning.empty())
        return 0;
    std::int16_t &entry =
        left < 256 && right < 256
            ? m_kerning[left * 256 + right]
            : m_otherKerning.try_emplace(std::uint64_t(left) << 32 | right, kUnknownKerning)
                  .first->second;
    if (entry == kUnknownKerning) {
        long value = m_face.Kerning(Get(left).index, Get(right).index);
        entry = static_cast<std::int16_t>(
            std::clamp<long>(value, kUnknownKerning + 1, std::numeric_limits<std::int16_t>::max()));
    }
    return entry;
}

void DxGlyphCache::Warm(std::uint32_t first, std::uint32_t last)
{
    for (std::uint32_t left = first; left <= last; ++left) {
        Get(left);
        if (!m_kerning.empty())
            for (std::uint32_t right = first; right <= last; ++right)
                Kerning(left, right);
    }
}

bool DxGlyphCache::TakeChangedRows(int *top, int *bottom)
{
    if (m_changedTop == m_changedBottom)
        return false;
    *top = m_changedTop;
    *bottom = m_changedBottom;
    m_changedTop = m_changedBottom = 0;
    return true;
}
