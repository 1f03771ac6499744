// SPDX-License-Identifier: MIT
// Font metrics and text layout without a device: the cell, glyph placement, advances, clipping
// and line breaks, on the faces fontconfig gives here.
#include "font_layout.h"
#include "font_test_support.h"
#include "platform/d3dx8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Opens faces from font descriptions and checks the glyph images and quads made from them, with no
// device involved. A description goes to DxFontFace::Open, the face feeds a DxGlyphCache that
// packs glyph images into an atlas, and DxLayoutText turns bytes and a rectangle into quads with
// screen and atlas coordinates. Many expectations are relative, to the face's metrics or to
// another layout of the same text, so they can hold for a substitute face; those that name
// Liberation Sans skip when its file is absent.
DxFontDescription Describe(int height, int width = 0, int weight = FW_BOLD,
                           DWORD quality = ANTIALIASED_QUALITY, const char *face = "Arial")
{
    DxFontDescription d;
    d.height = height;
    d.width = width;
    d.weight = weight;
    d.charSet = ANSI_CHARSET;
    d.quality = quality;
    d.faceName = face;
    return d;
}

// EXPECT is used because ASSERT cannot appear in a function that returns a value. A failed open is
// therefore recorded with its reason and null is returned to the caller.
std::unique_ptr<DxFontFace> OpenFace(const DxFontDescription &d)
{
    std::string why;
    std::unique_ptr<DxFontFace> face = DxFontFace::Open(d, &why);
    EXPECT_TRUE(face) << why;
    return face;
}

// The overlay's font: Arial, bold, 25-pixel cell.
class FontLayout : public ::testing::Test {
  protected:
    void SetUp() override
    {
        m_face = OpenFace(Describe(25));
        ASSERT_TRUE(m_face);
        m_glyphs = std::make_unique<DxGlyphCache>(
            *m_face, DxGlyphCache::AtlasSideFor(m_face->CellHeight(), 4096));
    }

    // Calls within one test share the cache, so a glyph keeps its atlas place and the texture
    // coordinates of two layouts can be compared directly.
    std::vector<GlTextQuad> Lay(const char *text, RECT rect, bool clip = true, int *lines = nullptr)
    {
        std::vector<GlTextQuad> quads;
        int n = DxLayoutText(*m_glyphs, text, std::strlen(text), rect, clip, &quads);
        if (lines)
            *lines = n;
        return quads;
    }

    // Each quad shows its atlas box texel for pixel, so nothing is stretched or blurred.
    void ExpectTexelForPixel(const std::vector<GlTextQuad> &quads)
    {
        // Texture coordinates are fractions of the atlas side. A glyph 16 texels wide in a 512
        // atlas spans 16 / 512, and times 512 that must equal a quad width of 16 pixels.
        const float side = float(m_glyphs->AtlasSide());
        for (const GlTextQuad &q : quads) {
            EXPECT_FLOAT_EQ((q.u1 - q.u0) * side, q.x1 - q.x0);
            EXPECT_FLOAT_EQ((q.v1 - q.v0) * side, q.y1 - q.y0);
            EXPECT_FLOAT_EQ(q.x0, float(int(q.x0)));
            EXPECT_FLOAT_EQ(q.y0, float(int(q.y0)));
        }
    }

    // Members are destroyed in reverse order, so the cache goes before the face it was built on;
    // keep this order.
    std::unique_ptr<DxFontFace> m_face;
    std::unique_ptr<DxGlyphCache> m_glyphs;
};

TEST_F(FontLayout, ArialResolvesToLiberationSansBoldWithItsMetrics)
{
    EXPECT_EQ(m_face->CellHeight(), 25);
    EXPECT_GT(m_face->CellAscent(), 15);
    EXPECT_LT(m_face->CellAscent(), 25);
    if (!std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"))
        GTEST_SKIP() << "fonts-liberation2 is not installed; got " << m_face->Family();
    EXPECT_EQ(m_face->Family(), "Liberation Sans");
    EXPECT_EQ(m_face->Style(), "Bold");
    // Liberation Sans: Windows ascent 1854 of 2288 font units.
    EXPECT_EQ(m_face->CellAscent(), 20);
}

TEST(FontMatch, WeightAndItalicChooseTheStyle)
{
    if (!std::filesystem::exists("/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf"))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    struct Case {
        int weight;
        bool italic;
        const char *style;
    };
    // Weight 0 states no preference and is expected to give the regular style.
    const Case cases[] = {{FW_BOLD, false, "Bold"},
                          {FW_NORMAL, false, "Regular"},
                          {0, false, "Regular"},
                          {FW_BOLD, true, "Bold Italic"},
                          {FW_NORMAL, true, "Italic"}};
    for (const Case &c : cases) {
        DxFontDescription d = Describe(25, 0, c.weight);
        d.italic = c.italic;
        std::unique_ptr<DxFontFace> face = OpenFace(d);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->Family(), "Liberation Sans");
        EXPECT_EQ(face->Style(), c.style) << c.weight << (c.italic ? " italic" : "");
    }
}

TEST_F(FontLayout, CapitalSitsBetweenTopAndBaseline)
{
    const RECT rect{11, 40, 800, 600};
    int lines = 0;
    std::vector<GlTextQuad> quads = Lay("H", rect, true, &lines);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(lines, 1);
    // H has no descender, so its quad must end exactly on the baseline. With an ascent of 20 and
    // the top at 40, that is y 60.
    const float baseline = float(rect.top + m_face->CellAscent());
    EXPECT_GE(quads[0].y0, rect.top + 2.0f);
    EXPECT_LE(quads[0].y0, rect.top + 8.0f);
    EXPECT_FLOAT_EQ(quads[0].y1, baseline);
    EXPECT_GE(quads[0].x0, float(rect.left));
    EXPECT_LE(quads[0].x0, rect.left + 4.0f);
    ExpectTexelForPixel(quads);
}

TEST_F(FontLayout, PenAdvancesLeftToRightWithoutOverlap)
{
    std::vector<GlTextQuad> quads = Lay("Hello 123", RECT{0, 0, 800, 600});
    ASSERT_EQ(quads.size(), 8u); // the space has no ink
    for (std::size_t i = 1; i < quads.size(); ++i) {
        EXPECT_GT(quads[i].x0, quads[i - 1].x0) << i;
        // One pixel of overlap is allowed, since whole-pixel boxes of neighbouring glyphs may
        // share an edge column.
        EXPECT_GE(quads[i].x0, quads[i - 1].x1 - 1.0f) << i;
    }
    std::vector<GlTextQuad> same = Lay("HH", RECT{0, 0, 800, 600});
    ASSERT_EQ(same.size(), 2u);
    // Both glyphs are the same, so their left offsets cancel and the difference is the pen advance
    // alone.
    const float advance = same[1].x0 - same[0].x0;
    EXPECT_GT(advance, 14.0f);
    EXPECT_LT(advance, 22.0f);
    ExpectTexelForPixel(quads);
}

TEST_F(FontLayout, TextIsCutAtTheRectangleEdges)
{
    const std::vector<GlTextQuad> full = Lay("HHHHHH", RECT{0, 0, 800, 600});
    ASSERT_EQ(full.size(), 6u);
    // The cut positions come from the uncut layout, so they fit any face. If the third H spans 37
    // to 53, the edge falls at 37 + 16 / 2 = 45.
    const LONG midThird = LONG(full[2].x0 + (full[2].x1 - full[2].x0) / 2);
    const LONG midCap = LONG(full[0].y0 + (full[0].y1 - full[0].y0) / 2);

    struct Case {
        const char *name;
        RECT rect;
        std::size_t quads;
        float lastX1, lastY1; // where the last quad ends
    };
    // A glyph that loses everything yields no quad, so the count tells how many are at least
    // partly visible. An edge exactly at the third glyph's end leaves that glyph whole and drops
    // the fourth, and an edge at the capitals' top drops all six.
    const Case cases[] = {
        {"right edge through the third glyph",
         {0, 0, midThird, 600},
         3,
         float(midThird),
         full[2].y1},
        {"right edge between glyphs", {0, 0, LONG(full[2].x1), 600}, 3, full[2].x1, full[2].y1},
        {"bottom edge through the capitals", {0, 0, 800, midCap}, 6, full[5].x1, float(midCap)},
        {"bottom edge above the capitals", {0, 0, 800, LONG(full[0].y0)}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<GlTextQuad> quads = Lay("HHHHHH", c.rect);
        ASSERT_EQ(quads.size(), c.quads);
        if (quads.empty())
            continue;
        EXPECT_FLOAT_EQ(quads.back().x1, c.lastX1);
        EXPECT_FLOAT_EQ(quads.back().y1, c.lastY1);
        // A cut glyph keeps the part of its image that stays: same start, shorter span.
        EXPECT_FLOAT_EQ(quads.back().u0, full[quads.size() - 1].u0);
        EXPECT_FLOAT_EQ(quads.back().v0, full[quads.size() - 1].v0);
        for (const GlTextQuad &q : quads) {
            EXPECT_LE(q.x1, float(c.rect.right));
            EXPECT_LE(q.y1, float(c.rect.bottom));
        }
        ExpectTexelForPixel(quads);
    }
}

TEST_F(FontLayout, NewlineStartsALineOneCellDown)
{
    int lines = 0;
    std::vector<GlTextQuad> quads = Lay("H\nH\n\nH", RECT{5, 7, 800, 600}, true, &lines);
    // The empty line counts as a line but makes no quad, so four lines give three quads. The last
    // H is three cells below the first: 3 * 25 = 75.
    EXPECT_EQ(lines, 4);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_FLOAT_EQ(quads[1].x0, quads[0].x0);
    EXPECT_FLOAT_EQ(quads[1].y0, quads[0].y0 + 25.0f);
    EXPECT_FLOAT_EQ(quads[2].y0, quads[0].y0 + 75.0f);
}

TEST_F(FontLayout, NoClipLetsTextPassTheRectangle)
{
    const RECT rect{0, 0, 10, 10};
    EXPECT_LT(Lay("HHHH", rect, true).size(), 4u);
    std::vector<GlTextQuad> quads = Lay("HHHH", rect, false);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_GT(quads.back().x1, 10.0f);
    EXPECT_GT(quads.back().y1, 10.0f);
}

TEST_F(FontLayout, KerningPullsPairsTogetherWhenTheFaceHasIt)
{
    if (!m_face->HasKerning())
        GTEST_SKIP() << m_face->Family() << " has no kerning table";
    const RECT rect{0, 0, 800, 600};
    std::vector<GlTextQuad> pair = Lay("AV", rect);
    std::vector<GlTextQuad> v = Lay("V", rect);
    ASSERT_EQ(pair.size(), 2u);
    ASSERT_EQ(v.size(), 1u);
    // Unkerned, the V would start one A advance further than alone.
    const float unkerned = float((m_glyphs->Get('A').advance + 32) >> 6) + v[0].x0;
    EXPECT_LT(pair[1].x0, unkerned);
}

TEST(FontSize, HeightGivesTheCellOrTheEm)
{
    struct Case {
        int height;
        int minCell, maxCell;
    };
    // A positive height is the cell; a negative one the em, whose cell is taller; 0 is 16.
    const Case cases[] = {{25, 25, 25}, {40, 40, 40}, {0, 16, 16}, {-20, 21, 24}, {-100, 105, 120}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        std::unique_ptr<DxFontFace> face = OpenFace(Describe(c.height));
        ASSERT_TRUE(face);
        EXPECT_GE(face->CellHeight(), c.minCell);
        EXPECT_LE(face->CellHeight(), c.maxCell);
        EXPECT_LT(face->CellAscent(), face->CellHeight());
    }
}

TEST(FontSize, WidthScalesTheGlyphsAcross)
{
    auto advanceOfH = [](int width) {
        std::unique_ptr<DxFontFace> face = OpenFace(Describe(25, width));
        DxGlyphImage image;
        EXPECT_TRUE(face->Render(face->GlyphIndex('H'), &image));
        return image.advance / 64;
    };
    const long natural = advanceOfH(0);
    // The bounds leave room for differences between faces. For a natural advance of 16, the wide H
    // must exceed 24 pixels and the narrow one stay below 10.
    EXPECT_GT(advanceOfH(24), natural * 3 / 2);
    EXPECT_LT(advanceOfH(5), natural * 2 / 3);
}

TEST(FontGlyphs, AntialiasedGlyphsHaveGreyEdgesAndMonoOnesDoNot)
{
    struct Case {
        DWORD quality;
        bool grey;
    };
    const Case cases[] = {
        {ANTIALIASED_QUALITY, true}, {DEFAULT_QUALITY, true}, {NONANTIALIASED_QUALITY, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quality);
        std::unique_ptr<DxFontFace> face = OpenFace(Describe(25, 0, FW_BOLD, c.quality));
        DxGlyphImage image;
        ASSERT_TRUE(face->Render(face->GlyphIndex('O'), &image));
        ASSERT_GT(image.width * image.height, 0);
        // The curves of O cross pixels partway, so antialiasing has to give values between 0 and
        // 255, while a mono glyph may hold only those two.
        int greys = 0, full = 0;
        for (std::uint8_t v : image.coverage) {
            greys += v > 0 && v < 255;
            full += v == 255;
        }
        EXPECT_GT(full, 0);
        EXPECT_EQ(greys > 0, c.grey);
    }
}

TEST(FontGlyphs, AtlasKeepsGlyphsApartAndReportsChangedRows)
{
    std::unique_ptr<DxFontFace> face = OpenFace(Describe(25));
    DxGlyphCache glyphs(*face, DxGlyphCache::AtlasSideFor(face->CellHeight(), 4096));
    int top = 0, bottom = 0;
    EXPECT_FALSE(glyphs.TakeChangedRows(&top, &bottom));
    for (int code = 0x20; code < 0x100; ++code)
        glyphs.Get(std::uint32_t(code));
    ASSERT_TRUE(glyphs.TakeChangedRows(&top, &bottom));
    EXPECT_LT(top, bottom);
    EXPECT_FALSE(glyphs.TakeChangedRows(&top, &bottom));

    int placed = 0;
    for (int a = 0x20; a < 0x100; ++a) {
        const DxGlyph &g = glyphs.Get(std::uint32_t(a));
        if (g.width == 0)
            continue;
        ++placed;
        EXPECT_LE(g.atlasX + g.width, glyphs.AtlasSide());
        EXPECT_LE(g.atlasY + g.height, glyphs.AtlasSide());
        for (int b = a + 1; b < 0x100; ++b) {
            const DxGlyph &h = glyphs.Get(std::uint32_t(b));
            if (h.width == 0)
                continue;
            const bool apart = g.atlasX + g.width <= h.atlasX || h.atlasX + h.width <= g.atlasX ||
                               g.atlasY + g.height <= h.atlasY || h.atlasY + h.height <= g.atlasY;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
    EXPECT_GT(placed, 150);
    // Getting a made glyph again changes nothing.
    EXPECT_FALSE(glyphs.TakeChangedRows(&top, &bottom));
}

TEST(FontGlyphs, FullAtlasLeavesGlyphsOutButKeepsTheirAdvance)
{
    // Glyphs of a 60-pixel cell are large for a 64-texel atlas, so some of the six fit but not
    // all. Those left out give no quad, yet the advance must stay so that the pen still moves on.
    std::unique_ptr<DxFontFace> face = OpenFace(Describe(60));
    DxGlyphCache glyphs(*face, 64);
    std::vector<GlTextQuad> quads;
    DxLayoutText(glyphs, "WMOQBD", 6, RECT{0, 0, 2000, 2000}, true, &quads);
    EXPECT_GE(quads.size(), 1u);
    EXPECT_LT(quads.size(), 6u);
    EXPECT_GT(glyphs.Get('W').advance, 0);
}

TEST(FontMatch, AFaceFontconfigCannotServeIsNotAvailable)
{
    std::string why;
    {
        // The inner block ends this object's life before the last check, which needs the system's
        // configuration back.
        EmptyFontconfig empty;
        ASSERT_TRUE(empty.Active());
        EXPECT_FALSE(DxFontFace::Open(Describe(25), &why));
        EXPECT_FALSE(why.empty());
    }
    // Back on the system's configuration, the face is found again.
    EXPECT_TRUE(DxFontFace::Open(Describe(25), &why)) << why;
}

} // namespace
