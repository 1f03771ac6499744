// SPDX-License-Identifier: MIT
// The made-up language's letters beyond ASCII (one table, kMadeUpLetters) reach every place that
// shows the program's text alike: the overlay's glyphs, the dialogs' text and button labels, and
// the characters the page's font keeps. The decoder all of them share reads ill-formed bytes as
// the browser and Python do.
#include "font_test_support.h"
#include "platform/testing.h"
#include "platform/win32/win32_export.h"

#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "scene/scene.h"
#include "scene_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

std::vector<std::uint32_t> Characters(const std::string &text)
{
    std::vector<std::uint32_t> out;
    for (std::size_t at = 0; at < text.size();)
        out.push_back(WinNextCharacter(text.data(), text.size(), &at));
    return out;
}

} // namespace

TEST(Letters, ReadAsOneCharacterEachAndIllFormedBytesAsReplacements)
{
    constexpr std::uint32_t r = 0xFFFD;
    struct Case {
        const char *bytes;
        std::vector<std::uint32_t> characters;
        const char *wellFormed;
    };
    const Case cases[] = {
        {"\xF0\x9D\x84\x9E", {0x1D11E}, "\xF0\x9D\x84\x9E"},       // four bytes
        {"\xEF\xBF\xBD", {r}, "\xEF\xBF\xBD"},                     // a replacement is kept as it is
        {"caf\xE9!", {'c', 'a', 'f', r, '!'}, "caf\xEF\xBF\xBD!"}, // Windows-1252's é
        {"\xE2\x82"
         "A",
         {r, 'A'},
         "\xEF\xBF\xBD"
         "A"},                                            // cut short: one for the start
        {"\xF0\x9F\x98", {r}, "\xEF\xBF\xBD"},            // cut short at the end
        {"\xE0\x80", {r, r}, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {"\xC0\xAF", {r, r}, "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong
        {"\xED\xA0\x80", {r, r, r}, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
        {"\xF4\x90\x80\x80",
         {r, r, r, r},
         "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // past U+10FFFF
        {"\x80\xFF", {r, r}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wellFormed);
        EXPECT_EQ(Characters(c.bytes), c.characters);
        EXPECT_EQ(WinWellFormedText(c.bytes), c.wellFormed);
    }
    for (const MadeUpLetter &letter : kMadeUpLetters) {
        EXPECT_EQ(Characters(letter.text), std::vector<std::uint32_t>{letter.character})
            << letter.text;
        EXPECT_EQ(WinWellFormedText(letter.text), letter.text);
    }
}

// Each letter is one glyph, the face's own for its character, in the box the layout gives it.
TEST(Letters, ReachTheOverlaysGlyphsOfTheirCharacters)
{
    MadeUpLanguage made;
    std::unique_ptr<DxFontFace> face = OpenProgramFace(25);
    ASSERT_TRUE(face);
    DxGlyphCache glyphs(*face, 1024);
    const char *row = TextsOf(MadeUpLanguage::kRow).help[0];
    std::vector<GlTextQuad> quads;
    EXPECT_EQ(DxLayoutText(glyphs, row, std::strlen(row), RECT{0, 0, 4000, 100}, false, &quads), 1);
    ASSERT_EQ(quads.size(), kMadeUpLetters.size());
    const float side = float(glyphs.AtlasSide());
    for (std::size_t i = 0; i < kMadeUpLetters.size(); ++i) {
        const MadeUpLetter &letter = kMadeUpLetters[i];
        SCOPED_TRACE(letter.text);
        const DxGlyph &glyph = glyphs.Get(letter.character);
        EXPECT_NE(glyph.index, 0u) << "the face has the letter";
        EXPECT_EQ(glyph.index, face->GlyphIndex(letter.character));
        EXPECT_FLOAT_EQ(quads[i].u0 * side, float(glyph.atlasX));
        EXPECT_FLOAT_EQ(quads[i].v0 * side, float(glyph.atlasY));
    }
}

class LettersOnTheDisplay : public DisplayFixture {};

// The help page of the language shown lights every letter's glyph box.
TEST_F(LettersOnTheDisplay, TheHelpPageDrawsEachLetter)
{
    MadeUpLanguage made(MadeUpLanguage::Place::AlsoInSlovaksPlace);
    g_settings.english = 0;
    g_scene->m_yaw = 180; // the sphere out of sight: only text is lit
    g_scene->m_frameTime = 0;
    const SeamImage frame = FrameWith({kKeyH});
    const std::vector<GlTextQuad> boxes =
        LaidOutGlyphBoxes(made.Letters().c_str(), 25, RECT{11 * 21, 20 * 3, 800, 600});
    ASSERT_EQ(boxes.size(), kMadeUpLetters.size());
    for (std::size_t i = 0; i < boxes.size(); ++i)
        EXPECT_TRUE(
            AnyLit(frame, int(boxes[i].x0), int(boxes[i].y0), int(boxes[i].x1), int(boxes[i].y1)))
            << kMadeUpLetters[i].text;
}

// The question and a failure in the language shown: text, caption and the buttons' labels as the
// dialog takes them; the shipped rows keep the English labels the boxes have always had.
TEST(Letters, ReachTheDialogsWithTheLanguagesButtons)
{
    struct Case {
        bool madeUp;
        std::vector<std::string> question, failure;
    };
    const Case cases[] = {{false, {"Yes", "No"}, {"OK"}}, {true, {"Áno", "Ňie"}, {"Dobre"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.madeUp);
        std::unique_ptr<MadeUpLanguage> made;
        if (c.madeUp)
            made = std::make_unique<MadeUpLanguage>(MadeUpLanguage::Place::AlsoInSlovaksPlace);
        g_settings.english = 0;
        SeamEnable();
        EXPECT_EQ(ShowMessageBox(nullptr, Texts().question, MB_YESNO), IDYES);
        EXPECT_EQ(ShowMessageBox(nullptr, Texts().messages[kNoWindow], MB_OK), IDOK);
        const std::vector<SeamMessageBox> &boxes = SeamMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].caption, Texts().question.caption);
        EXPECT_EQ(boxes[0].buttons, c.question);
        EXPECT_EQ(boxes[1].text, Texts().messages[kNoWindow].text);
        EXPECT_EQ(boxes[1].buttons, c.failure);
        if (made) {
            EXPECT_NE(boxes[0].caption.find(made->Letters()), std::string::npos);
        }
    }
    SeamEnable();
    MessageBoxA(nullptr, "x", "y", MB_YESNO);
    EXPECT_EQ(SeamMessageBoxes().at(0).buttons, (std::vector<std::string>{"Yes", "No"}))
        << "the made-up language's labels end with it";
}

// The page's font keeps what the overlay draws: read from this program's own source, each letter
// of the table, as the literals spell them, is one character of the cut.
TEST(Letters, AreKeptByThePagesFontCut)
{
    const std::string script = QV_SOURCE_DIR "/web/font_characters.py";
    const std::string source = QV_SOURCE_DIR "/tests/test_support.cpp";
    const std::string out =
        (std::filesystem::temp_directory_path() / ("quorvane-cut-" + std::to_string(getpid())))
            .string();
    const char *argv[] = {"python3", script.c_str(), out.c_str(), source.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "python3", nullptr, nullptr, const_cast<char **>(argv), environ) != 0)
        GTEST_SKIP() << "python3 cannot be started (scripts/lib/deps.sh installs it)";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
        GTEST_SKIP() << "python3 is not installed (scripts/lib/deps.sh installs it)";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string cut = ReadWholeFile(out);
    std::filesystem::remove(out);
    for (const MadeUpLetter &letter : kMadeUpLetters)
        EXPECT_NE(cut.find(letter.text), std::string::npos) << letter.text;
}
