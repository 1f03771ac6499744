// SPDX-License-Identifier: MIT
// Where Present puts the back buffer in the window's drawable: over all of it, or, in full screen
// over a desktop that keeps its mode, as large as the picture's shape allows, centred, with black
// bars in what is left. Arithmetic only: nothing here calls GL.
#pragma once

struct GlLetterbox {
    struct Bar {
        int x, y, width, height;
    };
    int x0, y0, x1, y1; // the picture, in the drawable's pixels
    Bar bars[4];        // what is left around it; the first barCount are there
    int barCount;
};

// For a back buffer of width x height (each at least 1) in a drawable of drawableWidth x
// drawableHeight; keepShape asks for the bars (an empty drawable gets none).
GlLetterbox GlPlaceInDrawable(int drawableWidth, int drawableHeight, int width, int height,
                              bool keepShape);
