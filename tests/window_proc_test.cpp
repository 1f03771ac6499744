// SPDX-License-Identifier: MIT
// The window procedure: what each message does to the key table, the active flag, the result,
// the quit request and whether the default handling is reached.
#include "app/window_proc.h"
#include "display/display.h"
#include "platform/testing.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One entry of the key table, used both to seed g_keys and to state what it should hold
// afterwards.
struct Slot {
    int code;
    std::uint8_t value;
};

// One row of the table: a message, the state before it and the state it must leave. Slots named in
// neither list are zero, so a row also fails when the message touches a key it does not mention.
struct MessageCase {
    const char *name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::vector<Slot> before; // slots set before the message
    std::uint8_t activeBefore;
    std::vector<Slot> after; // slots that differ from all zero afterwards
    std::uint8_t activeAfter;
    // True when a WM_QUIT is waiting in the queue afterwards, whether the message led to it
    // directly or through the default handling.
    bool quitPosted;
    bool screenSaverAllowed; // the default handling of a screen-saver command was reached
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const MessageCase &c, std::ostream *out)
{
    *out << c.name;
}

// Key rows probe the table's edge: 0xFF is the last slot, 0x100 is one past it, and 0x100 + 'A' is
// 321, which would land on slot 65 if it were cut to a byte. The WM_ACTIVATE rows show that the
// high word (minimised) decides the flag, not the low one: WA_ACTIVE with 1 gives 0, WA_INACTIVE
// with 0 gives 1. SC_CLOSE and Alt+F4 expect a quit because the default handling turns them into
// WM_CLOSE.
const MessageCase kCases[] = {
    {"KeyDown", WM_KEYDOWN, 'A', 1, {}, 1, {{'A', 1}}, 1, false, false},
    {"KeyDownAgainWhileHeld",
     WM_KEYDOWN,
     VK_F4,
     0x40000001,
     {{VK_F4, 1}},
     1,
     {{VK_F4, 1}},
     1,
     false,
     false},
    {"KeyUp",
     WM_KEYUP,
     'A',
     LPARAM(0xC0000001u),
     {{'A', 1}, {'B', 1}},
     1,
     {{'B', 1}},
     1,
     false,
     false},
    {"HighestKeyCode", WM_KEYDOWN, 0xFF, 1, {}, 1, {{0xFF, 1}}, 1, false, false},
    {"KeyCode256Ignored", WM_KEYDOWN, 0x100, 1, {}, 1, {}, 1, false, false},
    {"KeyCodeAbove256NotWrapped", WM_KEYDOWN, 0x100 + 'A', 1, {}, 1, {}, 1, false, false},
    {"KeyUpAbove256Ignored",
     WM_KEYUP,
     0x100 + VK_ESCAPE,
     1,
     {{VK_ESCAPE, 1}},
     1,
     {{VK_ESCAPE, 1}},
     1,
     false,
     false},
    {"LeftButtonDown",
     WM_LBUTTONDOWN,
     0,
     MAKELPARAM(10, 10),
     {},
     1,
     {{VK_LBUTTON, 1}},
     1,
     false,
     false},
    {"LeftButtonUp",
     WM_LBUTTONUP,
     0,
     0,
     {{VK_LBUTTON, 1}, {VK_RBUTTON, 1}},
     1,
     {{VK_RBUTTON, 1}},
     1,
     false,
     false},
    {"RightButtonDown", WM_RBUTTONDOWN, 0, 0, {}, 1, {{VK_RBUTTON, 1}}, 1, false, false},
    {"RightButtonUp",
     WM_RBUTTONUP,
     0,
     0,
     {{VK_LBUTTON, 1}, {VK_RBUTTON, 1}},
     1,
     {{VK_LBUTTON, 1}},
     1,
     false,
     false},
    {"Minimised", WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, {}, 1, {}, 0, false, false},
    {"MinimisedWhileActive", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0, {}, 1, {}, 0, false, false},
    {"Restored", WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), 0, {}, 0, {}, 1, false, false},
    {"DeactivatedNotMinimised",
     WM_ACTIVATE,
     MAKEWPARAM(WA_INACTIVE, 0),
     0,
     {},
     0,
     {},
     1,
     false,
     false},
    {"CloseRequest", WM_CLOSE, 0, 0, {{'A', 1}}, 1, {{'A', 1}}, 1, true, false},
    {"SizeWithoutScene", WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480), {}, 1, {}, 1, false, false},
    {"ScreenSaverDropped", WM_SYSCOMMAND, SC_SCREENSAVE, 0, {}, 1, {}, 1, false, false},
    {"MonitorPowerDropped", WM_SYSCOMMAND, SC_MONITORPOWER, 2, {}, 1, {}, 1, false, false},
    {"OtherSystemCommandPassedOn", WM_SYSCOMMAND, SC_CLOSE, 0, {}, 1, {}, 1, true, false},
    {"SystemKeyPassedOnNotRecorded",
     WM_SYSKEYDOWN,
     VK_F4,
     LPARAM(0x20000001),
     {},
     1,
     {},
     1,
     true,
     false},
    {"SystemKeyUpNotRecorded",
     WM_SYSKEYUP,
     VK_MENU,
     LPARAM(0xC0000001u),
     {{VK_MENU, 1}},
     1,
     {{VK_MENU, 1}},
     1,
     false,
     false},
};

// Gives each case a real window of a class whose procedure is WindowProc, and an empty message
// queue.
class WindowMessage : public ::testing::TestWithParam<MessageCase> {
  protected:
    void SetUp() override
    {
        SeamEnable();
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = g_hInstance;
        windowClass.lpszClassName = "WindowProcTest";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        m_window = CreateWindowExA(0, "WindowProcTest", "test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 240,
                                   nullptr, nullptr, g_hInstance, nullptr);
        ASSERT_NE(m_window, nullptr);
        // Creating the window may leave messages queued; they go now so that a later WM_QUIT can
        // only come from the case itself.
        DrainQueue();
    }

    // Runs even when an assertion in SetUp failed, hence the check on the handle. The window goes
    // before its class, since a class with a live window cannot be unregistered.
    void TearDown() override
    {
        if (m_window != nullptr && IsWindow(m_window))
            DestroyWindow(m_window);
        UnregisterClassA("WindowProcTest", g_hInstance);
    }

    // Takes every posted message without dispatching it; true when one was WM_QUIT.
    static bool DrainQueue()
    {
        bool quit = false;
        MSG message;
        // The null window filter matters: WM_QUIT belongs to no window. The loop goes on after
        // finding one, so nothing is left over for the next case.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            quit = quit || message.message == WM_QUIT;
        return quit;
    }

    HWND m_window = nullptr;
};

TEST_P(WindowMessage, Effect)
{
    const MessageCase &c = GetParam();
    // The key table and the active flag are globals that outlive a case, so both are set afresh
    // here.
    std::memset(g_keys.slot, 0, sizeof(g_keys.slot));
    for (const Slot &s : c.before)
        g_keys[s.code] = s.value;
    g_active = c.activeBefore;
    // Starts with the screen saver blocked, so finding it enabled below means the message changed
    // it.
    SDL_DisableScreenSaver();

    // Calls the procedure directly, without the queue; each message in the table must return 0.
    EXPECT_EQ(WindowProc(m_window, c.message, c.wParam, c.lParam), 0);

    // Builds the whole table from zero and compares all 256 slots, which catches stray writes as
    // well as missing ones.
    std::uint8_t expected[256] = {};
    for (const Slot &s : c.after)
        expected[s.code] = s.value;
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(g_keys[code], expected[code]) << "slot " << code;
    EXPECT_EQ(g_active, c.activeAfter);
    EXPECT_EQ(DrainQueue(), c.quitPosted);
    EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, c.screenSaverAllowed);
    EXPECT_TRUE(IsWindow(m_window)) << "the procedure never destroys the window itself";
}

INSTANTIATE_TEST_SUITE_P(Messages, WindowMessage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MessageCase> &info) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

// The same system commands reaching the default handling let the screen saver start, which is
// what dropping them prevents.
TEST(WindowMessageDefault, ScreenSaverCommandAllowsScreenSaverThere)
{
    SeamEnable();
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.lpszClassName = "WindowProcDefault";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "WindowProcDefault", "test", WS_OVERLAPPEDWINDOW, 0, 0, 320,
                                  240, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Blocked first, so that the check below proves the default handling switched it on.
    SDL_DisableScreenSaver();
    // Goes straight to the default handling, past WindowProc, which would drop this command.
    DefWindowProcA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    DestroyWindow(window);
    UnregisterClassA("WindowProcDefault", nullptr);
}

} // namespace
