// SPDX-License-Identifier: MIT
#include "gl_letterbox.h"

GlLetterbox GlPlaceInDrawable(int drawableWidth, int drawableHeight, int width, int height,
                              bool keepShape)
{
    GlLetterbox box{0, 0, drawableWidth, drawableHeight, {}, 0};
    if (!keepShape || drawableWidth <= 0 || drawableHeight <= 0)
        return box;
    // Compared crosswise, so the picture's shape is kept exactly, in 64 bits.
    const long long across = static_cast<long long>(drawableHeight) * width;
    const long long down = static_cast<long long>(drawableWidth) * height;
    int shownWidth = drawableWidth, shownHeight = drawableHeight;
    if (across < down)
        shownWidth = static_cast<int>(across / height);
    else
        shownHeight = static_cast<int>(down / width);
    box.x0 = (drawableWidth - shownWidth) / 2;
    box.y0 = (drawableHeight - shownHeight) / 2;
    box.x1 = box.x0 + shownWidth;
    box.y1 = box.y0 + shownHeight;
    const GlLetterbox::Bar bars[4] = {{0, 0, drawableWidth, box.y0},
                                      {0, box.y1, drawableWidth, drawableHeight - box.y1},
                                      {0, box.y0, box.x0, box.y1 - box.y0},
                                      {box.x1, box.y0, drawableWidth - box.x1, box.y1 - box.y0}};
    for (const GlLetterbox::Bar &bar : bars)
        if (bar.width > 0 && bar.height > 0)
            box.bars[box.barCount++] = bar;
    return box;
}
