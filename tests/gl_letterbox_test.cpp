// SPDX-License-Identifier: MIT
// Where Present puts the back buffer in the drawable, without GL: all over it, or in the picture's
// shape with black bars around.
#include "gl_letterbox.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

struct BoxCase {
    const char *name;
    int drawableWidth, drawableHeight, width, height;
    bool keepShape;
    int x0, y0, x1, y1;
    std::vector<GlLetterbox::Bar> bars;
};

void PrintTo(const BoxCase &c, std::ostream *out)
{
    *out << c.name;
}

class Letterbox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(Letterbox, PlacesThePictureAndItsBars)
{
    const BoxCase &c = GetParam();
    const GlLetterbox box =
        GlPlaceInDrawable(c.drawableWidth, c.drawableHeight, c.width, c.height, c.keepShape);
    EXPECT_EQ(box.x0, c.x0);
    EXPECT_EQ(box.y0, c.y0);
    EXPECT_EQ(box.x1, c.x1);
    EXPECT_EQ(box.y1, c.y1);
    ASSERT_EQ(box.barCount, static_cast<int>(c.bars.size()));
    long long covered = static_cast<long long>(box.x1 - box.x0) * (box.y1 - box.y0);
    for (int i = 0; i < box.barCount; ++i) {
        const GlLetterbox::Bar &bar = box.bars[i];
        EXPECT_EQ(bar.x, c.bars[i].x) << "bar " << i;
        EXPECT_EQ(bar.y, c.bars[i].y) << "bar " << i;
        EXPECT_EQ(bar.width, c.bars[i].width) << "bar " << i;
        EXPECT_EQ(bar.height, c.bars[i].height) << "bar " << i;
        covered += static_cast<long long>(bar.width) * bar.height;
    }
    EXPECT_EQ(covered, static_cast<long long>(c.drawableWidth) * c.drawableHeight)
        << "the picture and its bars cover the drawable once";
}

// GL's y runs up: a bar at y0 = 0 is at the bottom of the screen.
const BoxCase kCases[] = {
    {"WindowedFillsTheDrawable", 1024, 768, 800, 600, false, 0, 0, 1024, 768, {}},
    {"WindowedStretchesAnotherShape", 1280, 1024, 800, 600, false, 0, 0, 1280, 1024, {}},
    {"TheSameShapeNeedsNoBars", 1024, 768, 800, 600, true, 0, 0, 1024, 768, {}},
    {"WiderPictureBarsBelowAndAbove",
     1280,
     1024,
     800,
     600,
     true,
     0,
     32,
     1280,
     992,
     {{0, 0, 1280, 32}, {0, 992, 1280, 32}}},
    {"NarrowerPictureBarsLeftAndRight",
     1920,
     1080,
     640,
     480,
     true,
     240,
     0,
     1680,
     1080,
     {{0, 0, 240, 1080}, {1680, 0, 240, 1080}}},
    {"AnOddPixelGoesToTheBarAbove",
     1280,
     1023,
     1024,
     768,
     true,
     0,
     31,
     1280,
     991,
     {{0, 0, 1280, 31}, {0, 991, 1280, 32}}},
    {"RoundedDownToWholePixels",
     1366,
     768,
     800,
     600,
     true,
     171,
     0,
     1195,
     768,
     {{0, 0, 171, 768}, {1195, 0, 171, 768}}},
    {"AnUprightDrawable",
     600,
     800,
     800,
     600,
     true,
     0,
     175,
     600,
     625,
     {{0, 0, 600, 175}, {0, 625, 600, 175}}},
    {"AnEmptyDrawableGetsNoBars", 0, 0, 800, 600, true, 0, 0, 0, 0, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Letterbox, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
