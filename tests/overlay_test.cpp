// SPDX-License-Identifier: MIT
#include "overlay/overlay_font.h"
#include "scene/scene.h"

#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "scene_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Leftmost and rightmost lit column in the rows [y0, y1), or -1 when none is lit.
std::pair<int, int> LitSpan(const SeamImage &image, int y0, int y1)
{
    int left = -1, right = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < image.width; ++x)
            if (Brightness(PixelOf(image, x, y)) > 300) {
                if (left < 0 || x < left)
                    left = x;
                if (x > right)
                    right = x;
            }
    return {left, right};
}

struct Band {
    int row, column;
};

// The help page's rows, with the column each starts at.
const Band kHelpBands[] = {{3, 21},  {4, 13},  {6, 15},  {7, 20},  {8, 20},  {9, 20},
                           {10, 20}, {11, 20}, {12, 20}, {13, 20}, {14, 20}, {15, 20}};

} // namespace

class Overlay : public DisplayFixture {
  protected:
    // A frame with the camera turned away from the sphere, so that only text is lit.
    static SeamImage TextOnlyFrame(const std::vector<int> &keys)
    {
        g_scene->m_yaw = 180;
        g_scene->m_frameTime = 0;
        return FrameWith(keys);
    }
};

TEST_F(Overlay, HelpRowsStartAtTheirCellsInBothLanguages)
{
    g_settings.english = 1;
    SeamImage english = TextOnlyFrame({kKeyH});
    g_settings.english = 0;
    SeamImage slovak = TextOnlyFrame({kKeyH});
    SeamImage none = TextOnlyFrame({});

    for (const Band &band : kHelpBands) {
        SCOPED_TRACE(band.row);
        // The glyphs of a row lie within its 20-pixel cell; bold Arial of height 25 reaches a
        // little into the next one, so look at the upper part only.
        int top = 20 * band.row, bottom = 20 * band.row + 16;
        std::pair<int, int> en = LitSpan(english, top, bottom);
        std::pair<int, int> sk = LitSpan(slovak, top, bottom);
        EXPECT_GE(en.first, 11 * band.column);
        EXPECT_LE(en.first, 11 * band.column + 4);
        EXPECT_GE(sk.first, 11 * band.column);
        EXPECT_LE(sk.first, 11 * band.column + 4);
        bool same = band.row == 3 || band.row == 11;
        EXPECT_EQ(en == sk, same) << en.second << " vs " << sk.second;
        EXPECT_EQ(LitSpan(none, top, bottom).first, -1) << "no help without H";
    }
    // Rows 1, 2 and 5 stay empty (below the rate text of row 0).
    for (int y : {30, 45, 105})
        EXPECT_EQ(LitSpan(english, y, y + 5).first, -1) << y;
    // The rate stays in the top-left corner.
    std::pair<int, int> rate = LitSpan(english, 0, 20);
    EXPECT_GE(rate.first, 0);
    EXPECT_LT(rate.second, 60);
}

TEST_F(Overlay, LanguageFlipsFromTheFrameAfterControlL)
{
    g_settings.english = 1;
    SeamImage english = TextOnlyFrame({kKeyH});
    SeamImage flipped = TextOnlyFrame({kKeyH, VK_CONTROL, kKeyL});
    EXPECT_EQ(g_settings.english, 0);
    // The flip comes before the text in the same frame, so that frame is already Slovak.
    EXPECT_NE(LitSpan(english, 120, 136), LitSpan(flipped, 120, 136));
}

// With a third row in the texts, Ctrl+L still goes between English and Slovak alone, and the help
// page is the chosen one's (the made-up row's help page has a heading of its own).
TEST_F(Overlay, ControlLGoesBetweenEnglishAndSlovakWhateverRowsTheTextsHave)
{
    const SeamImage english = TextOnlyFrame({kKeyH});
    g_settings.english = 0;
    const SeamImage slovak = TextOnlyFrame({kKeyH});
    MadeUpLanguage third;
    g_settings.english = 1;
    const SeamImage first = TextOnlyFrame({kKeyH, VK_CONTROL, kKeyL});
    EXPECT_EQ(g_settings.english, 0);
    EXPECT_EQ(first.rgba, slovak.rgba);
    const SeamImage second = TextOnlyFrame({kKeyH, VK_CONTROL, kKeyL});
    EXPECT_EQ(g_settings.english, 1);
    EXPECT_EQ(second.rgba, english.rgba);
}

TEST_F(Overlay, TextIsCutAtEightHundredBySixHundredOnALargerDisplay)
{
    ASSERT_TRUE(OpenDisplay(1024, 768, false));
    const char *line = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    g_device->BeginScene();
    g_scene->m_font->Begin();
    g_scene->m_font->PrintAt(40, 5, line);  // runs past x = 800
    g_scene->m_font->PrintAt(60, 29, line); // starts at (660, 580), taller than 20 pixels
    g_scene->m_font->End();
    g_device->EndScene();
    g_device->Present(nullptr, nullptr, nullptr, nullptr);
    SeamImage frame = SeamReadFrontBuffer();
    ASSERT_EQ(frame.width, 1024);
    EXPECT_TRUE(AnyLit(frame, 440, 100, 800, 125));
    EXPECT_TRUE(AnyLit(frame, 660, 580, 800, 600));
    EXPECT_FALSE(AnyLit(frame, 800, 0, 1024, 768, 20)) << "nothing right of x = 800";
    EXPECT_FALSE(AnyLit(frame, 0, 600, 1024, 768, 20)) << "nothing below y = 600";
}

TEST_F(Overlay, WireframeFrameStillHasSolidText)
{
    SeamImage solid = TextOnlyFrame({kKeyH});
    SeamImage wire = TextOnlyFrame({kKeyH, kKeyP});
    int lit = 0, differing = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 800; ++x) {
            Rgb a = PixelOf(solid, x, y), b = PixelOf(wire, x, y);
            lit += Brightness(a) > 300;
            differing += a.r != b.r || a.g != b.g || a.b != b.b;
        }
    EXPECT_GT(lit, 2000);
    EXPECT_EQ(differing, 0);
}

TEST_F(Overlay, TextCallsUseTheCellRectangleAndOpaqueWhite)
{
    SeamClearDeviceLog();
    TextOnlyFrame({kKeyH});
    std::vector<std::vector<double>> rects;
    for (const SeamCall &call : SeamDeviceLog())
        if (call.name == "ID3DXFont::DrawTextA")
            rects.push_back(call.args);
    ASSERT_EQ(rects.size(), 13u);
    EXPECT_EQ(rects[0], (std::vector<double>{0, 0, 800, 600, -1, 0, double(0xFFFFFFFFu)}));
    for (std::size_t i = 0; i < 12; ++i) {
        const Band &band = kHelpBands[i];
        EXPECT_EQ(rects[i + 1], (std::vector<double>{11.0 * band.column, 20.0 * band.row, 800, 600,
                                                     -1, 0, double(0xFFFFFFFFu)}))
            << band.row;
    }
}
