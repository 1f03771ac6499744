// SPDX-License-Identifier: MIT
// One face, found by the host's font matcher (platform/font_match/) for a GDI description and
// opened with FreeType at the size the description asks for: cell metrics, glyph images and
// kerning.
#pragma once

#include "font_description.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

// A rendered glyph: coverage rows top first, packed; left/top from the pen at the baseline
// (top upwards); advance in 1/64 pixel.
struct DxGlyphImage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    long advance = 0;
    std::vector<std::uint8_t> coverage;
};

class DxFontFace {
  public:
    // Null when no face can be had for the description; *why then says what went wrong.
    static std::unique_ptr<DxFontFace> Open(const DxFontDescription &description, std::string *why);
    ~DxFontFace();
    DxFontFace(const DxFontFace &) = delete;
    DxFontFace &operator=(const DxFontFace &) = delete;

    // The cell: ascent above the baseline plus descent below it, in whole pixels.
    int CellHeight() const { return m_cellHeight; }
    int CellAscent() const { return m_cellAscent; }

    const std::string &Family() const { return m_family; }
    const std::string &Style() const { return m_style; }
    const std::string &Path() const { return m_path; }

    unsigned GlyphIndex(std::uint32_t codepoint) const;
    bool HasKerning() const;
    // Extra advance between two glyphs in 1/64 pixel, fitted to whole pixels.
    long Kerning(unsigned left, unsigned right) const;
    bool Render(unsigned glyph, DxGlyphImage *image);

  private:
    DxFontFace() = default;
    bool SetSize(const DxFontDescription &description, std::string *why);

    FT_LibraryRec_ *m_library = nullptr;
    FT_FaceRec_ *m_face = nullptr;
    bool m_mono = false;
    bool m_embolden = false;
    int m_cellHeight = 0;
    int m_cellAscent = 0;
    std::string m_family;
    std::string m_style;
    std::string m_path;
};
