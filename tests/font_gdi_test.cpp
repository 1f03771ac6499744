// SPDX-License-Identifier: MIT
// GDI font handles: what CreateFontA accepts, what it records, and DeleteObject.
#include "font_description.h"
#include "platform/d3dx8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Follows a GDI font handle from creation to deletion. CreateFontA stores its arguments as a
// description or refuses them with null, DxFontDescriptionOf reads the description back through
// the handle, and DeleteObject ends the handle's life. The tests of names and deletion vary only
// the face name, so a refusal there can be blamed on nothing else.
HFONT MakeFont(const char *face)
{
    return CreateFontA(25, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

TEST(FontGdi, RecordsTheDescription)
{
    HFONT font = CreateFontA(-18, 7, 0, 0, FW_NORMAL, 1, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
    ASSERT_NE(font, nullptr);
    DxFontDescription d;
    ASSERT_TRUE(DxFontDescriptionOf(font, &d));
    EXPECT_EQ(d.height, -18);
    EXPECT_EQ(d.width, 7);
    EXPECT_EQ(d.weight, FW_NORMAL);
    EXPECT_TRUE(d.italic);
    EXPECT_EQ(d.charSet, DWORD(DEFAULT_CHARSET));
    EXPECT_EQ(d.quality, DWORD(NONANTIALIASED_QUALITY));
    EXPECT_EQ(d.faceName, "Arial");
    EXPECT_TRUE(DeleteObject(font));
}

TEST(FontGdi, FaceNameMustBePresentAndFitThirtyOneCharacters)
{
    struct Case {
        const char *face;
        bool accepted;
    };
    // Thirty-one characters and the terminator fill GDI's 32-character face name field; one more
    // leaves no room for the terminator.
    const std::string longest(31, 'x');
    const std::string tooLong(32, 'x');
    const Case cases[] = {
        {nullptr, false}, {"", true}, {longest.c_str(), true}, {tooLong.c_str(), false}};
    for (const Case &c : cases) {
        HFONT font = MakeFont(c.face);
        EXPECT_EQ(font != nullptr, c.accepted) << (c.face ? c.face : "(null)");
        if (font)
            DeleteObject(font);
    }
}

TEST(FontGdi, DeleteObjectFreesOnlyLiveFonts)
{
    HFONT font = MakeFont("Arial");
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(DeleteObject(font));
    DxFontDescription d;
    // The variable still holds the old non-null value, so both the lookup and the second delete
    // must notice that the font is gone.
    EXPECT_FALSE(DxFontDescriptionOf(font, &d));
    EXPECT_FALSE(DeleteObject(font));
    EXPECT_FALSE(DeleteObject(nullptr));
}

} // namespace
