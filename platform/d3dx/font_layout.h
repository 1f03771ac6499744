// SPDX-License-Identifier: MIT
// Text to glyph quads, without the device: lines from the rectangle's top-left corner, each
// baseline one cell ascent below its line's top, pens advancing by the glyph advances and kerning,
// boxes on whole pixels, cut to the rectangle when clipping.
#pragma once

#include "font_glyphs.h"
#include "platform/d3d8/d3d8_export.h"

#include <cstddef>
#include <vector>

// Appends the quads of text[0, length), UTF-8, to *quads; returns the number of lines ('\n'
// starts one).
int DxLayoutText(DxGlyphCache &glyphs, const char *text, std::size_t length, const RECT &rect,
                 bool clip, std::vector<GlTextQuad> *quads);
