// SPDX-License-Identifier: MIT
// Clocks, message boxes and what happens when no display can be reached.
#include "platform/host/host_export.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Win32Clock, CountersFollowTheVirtualClock)
{
    SeamEnable();
    LARGE_INTEGER frequency = {};
    LARGE_INTEGER count = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 1000000);
    ASSERT_TRUE(QueryPerformanceCounter(&count));
    EXPECT_EQ(count.QuadPart, 0);
    EXPECT_EQ(timeGetTime(), 0u);

    SeamAdvanceClock(0.25);
    QueryPerformanceCounter(&count);
    EXPECT_EQ(count.QuadPart, 250000);
    EXPECT_EQ(timeGetTime(), 250u);

    SeamSetMilliseconds(0xFFFFFFF0u);
    SeamAdvanceClock(0.032);
    EXPECT_EQ(timeGetTime(), 0x10u) << "the millisecond clock wraps";

    SeamSetNoPerformanceCounter(true);
    EXPECT_FALSE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 0);
    EXPECT_FALSE(QueryPerformanceCounter(&count));
    EXPECT_FALSE(QueryPerformanceFrequency(nullptr));
}

TEST(Win32MessageBox, CapturedWithItsLinesOnStandardError)
{
    SeamEnable();
    SeamAnswerMessageBoxes({IDNO});
    struct Case {
        const char *text;
        const char *caption;
        UINT type;
        int answer;
        const char *stderrText;
        const char *shown = nullptr; // the text as the dialog takes it, when not the text itself
    };
    const Case cases[] = {
        {"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
         MB_YESNO | MB_ICONQUESTION, IDNO,
         "Start FullScreen?: Would You Like To Run In Fullscreen Mode?\n"},
        {"Nemozem vytvorit.\r\nPravdepodobne nie.\r\nCreat fail.", "ERROR",
         MB_OK | MB_ICONEXCLAMATION, IDOK,
         "ERROR: Nemozem vytvorit.\nERROR: Pravdepodobne nie.\nERROR: Creat fail.\n"},
        {"Couldn't initialize Direct3D\nMake sure.", "Error", MB_OK | MB_ICONERROR, IDOK,
         "Error: Couldn't initialize Direct3D\nError: Make sure.\n"},
        {"Again?", "Q", MB_YESNO, IDYES, "Q: Again?\n"},
        // Not UTF-8 (Windows-1252's é): mended once, for the dialog and standard error alike.
        {"Zl\xE9 okno", "ERROR", MB_OK, IDOK, "ERROR: Zl\xEF\xBF\xBD okno\n",
         "Zl\xEF\xBF\xBD okno"},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, c.text, c.caption, c.type), c.answer) << c.text;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
    }
    const auto &boxes = SeamMessageBoxes();
    ASSERT_EQ(boxes.size(), std::size(cases));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].text, cases[i].shown ? cases[i].shown : cases[i].text);
        EXPECT_EQ(boxes[i].caption, cases[i].caption);
        EXPECT_EQ(boxes[i].type, cases[i].type);
        EXPECT_EQ(boxes[i].owner, nullptr);
    }
    const UINT abortRetryIgnore = 2;
    EXPECT_EQ(MessageBoxA(nullptr, "x", "y", abortRetryIgnore), 0);
    EXPECT_EQ(SeamMessageBoxes().size(), std::size(cases)) << "an unsupported box is not shown";
}

// The child must meet the layer as the shipped program does: no seam, no display.
TEST(Win32NoDisplay, CountsAsNoVideoAndMessagesGoToStandardErrorOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            unsetenv("SDL_VIDEODRIVER");
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            bool ok = !HostVideoAvailable() &&
                      std::string(HostVideoProblem()).find("no display") != std::string::npos &&
                      MessageBoxA(nullptr, "Cela obrazovka?", "Nastavenie", MB_YESNO) == IDYES &&
                      MessageBoxA(nullptr, "Window Creation Error.", "ERROR", MB_OK) == IDOK;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Nastavenie: Cela obrazovka\\?\nNastavenie: no dialog could be shown \\(no display: "
        ".*\\); the answer taken is Yes\nERROR: Window Creation Error.\n$");
    // A display without any dialog program (on Wayland SDL's boxes need zenity; the offscreen
    // driver has none): the question's line still says which answer was taken.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            bool ok = HostVideoAvailable() &&
                      MessageBoxA(nullptr, "Cela obrazovka?", "Nastavenie", MB_YESNO) == IDYES &&
                      MessageBoxA(nullptr, "Pokracovat?", "Otazka", MB_OKCANCEL) == IDOK;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "Nastavenie: Cela obrazovka\\?\nNastavenie: no dialog could be shown \\(.+\\); "
        "the answer taken is Yes\nOtazka: Pokracovat\\?\nOtazka: no dialog could be shown "
        "\\(.+\\); the answer taken is OK\n$");
    SeamEnable();
    EXPECT_TRUE(HostVideoAvailable()) << "the offscreen driver counts when asked for by name";
}
