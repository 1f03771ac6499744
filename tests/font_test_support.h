// SPDX-License-Identifier: MIT
// Shared by the font tests: fontconfig switched to a configuration without any font, for as
// long as this object lives; the glyph boxes the layout gives a text.
#pragma once

#include "font_face.h"
#include "font_layout.h"

#include <memory>
#include <string>
#include <vector>

// The program's bold "Arial" at height (a test failure where it cannot be opened).
std::unique_ptr<DxFontFace> OpenProgramFace(int height);

// The glyph boxes of text in the program's bold "Arial" at height, laid out from rect without
// clipping: where the device's text must light.
std::vector<GlTextQuad> LaidOutGlyphBoxes(const char *text, int height, RECT rect);

class EmptyFontconfig {
  public:
    EmptyFontconfig();
    ~EmptyFontconfig();
    EmptyFontconfig(const EmptyFontconfig &) = delete;
    EmptyFontconfig &operator=(const EmptyFontconfig &) = delete;

    bool Active() const { return m_active; }

  private:
    std::string m_path;
    bool m_hadPrevious = false;
    std::string m_previous;
    bool m_active = false;
};
