// SPDX-License-Identifier: MIT
// The message queue, SDL's events as messages, and the default window procedure.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"
#include "platform/win32/win32_export.h"
#include "win32_recorder.h"

#include <SDL.h>

#include <chrono>

namespace {

// A null window pushes the key for no window, as SDL reports one while no window has the keyboard.
void PushKey(HWND w, bool down, SDL_Keycode sym, SDL_Scancode code, Uint16 mod, bool repeat)
{
    SDL_Event e = {};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = w ? SDL_GetWindowID(HostSdlWindow(WinHostWindow(w))) : 0;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void PushWindowEvent(HWND w, Uint8 event, int data1 = 0, int data2 = 0)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(HostSdlWindow(WinHostWindow(w)));
    e.window.event = event;
    e.window.data1 = data1;
    e.window.data2 = data2;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

LPARAM Bits(bool alt, bool wasDown, bool releasing)
{
    return 1 | (alt ? LPARAM(1) << 29 : 0) | (wasDown ? LPARAM(1) << 30 : 0) |
           (releasing ? LPARAM(1) << 31 : 0);
}

} // namespace

TEST_F(WindowTest, PeekReturnsAtOnceWhenNothingIsQueued)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    Pump();
    MSG msg;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

TEST_F(WindowTest, PostedMessagesComeInOrderAndQuitComesLast)
{
    HWND w = Make();
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageA(w, WM_KEYDOWN, 'A', 1));
    ASSERT_TRUE(PostMessageA(w, WM_KEYUP, 'A', 2));
    int notAWindow = 0;
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&notAWindow), WM_NULL, 0, 0));

    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, UINT(WM_KEYDOWN)) << "looking leaves the message queued";
    // WM_NULL: the queue reports empty once, between a key's press and its release.
    const UINT order[] = {WM_KEYDOWN, WM_NULL, WM_KEYUP, WM_QUIT};
    for (UINT expected : order) {
        SCOPED_TRACE(expected);
        ASSERT_EQ(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE), expected != WM_NULL);
        if (expected != WM_NULL) {
            EXPECT_EQ(msg.message, expected);
        }
    }
    EXPECT_EQ(msg.wParam, WPARAM(7));
    EXPECT_EQ(msg.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "one WM_QUIT per request";

    EXPECT_FALSE(PeekMessageA(&msg, w, 0, 0, PM_REMOVE)) << "filters are not supported";
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
}

// The loop reads its key table when the queue is empty: a key's release that comes right after
// its press waits for one empty report, and whatever is queued behind it waits too.
TEST_F(WindowTest, AReleaseRightAfterItsPressWaitsForOneEmptyReport)
{
    struct Posted {
        UINT message;
        WPARAM key;
    };
    const struct {
        const char *name;
        std::vector<Posted> before; // taken until the queue reports empty
        std::vector<Posted> after;
        std::vector<Posted> taken; // WM_NULL: the queue reports empty
    } cases[] = {
        {"Tap",
         {},
         {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}},
         {{WM_KEYDOWN, 'A'}, {WM_NULL, 0}, {WM_KEYUP, 'A'}, {WM_NULL, 0}}},
        {"RepeatsThenRelease",
         {},
         {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}},
         {{WM_KEYDOWN, 'A'}, {WM_KEYDOWN, 'A'}, {WM_NULL, 0}, {WM_KEYUP, 'A'}, {WM_NULL, 0}}},
        {"OrderKept",
         {},
         {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, 'B'}, {WM_LBUTTONDOWN, 0}},
         {{WM_KEYDOWN, 'A'},
          {WM_NULL, 0},
          {WM_KEYUP, 'A'},
          {WM_KEYDOWN, 'B'},
          {WM_LBUTTONDOWN, 0},
          {WM_NULL, 0}}},
        {"PressSeenBefore",
         {{WM_KEYDOWN, 'A'}},
         {{WM_KEYUP, 'A'}, {WM_KEYDOWN, 'B'}},
         {{WM_KEYUP, 'A'}, {WM_KEYDOWN, 'B'}, {WM_NULL, 0}}},
        {"OtherKeyReleased",
         {{WM_KEYDOWN, 'B'}},
         {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'B'}},
         {{WM_KEYDOWN, 'A'}, {WM_KEYUP, 'B'}, {WM_NULL, 0}}},
        {"ButtonsNotHeld",
         {},
         {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}},
         {{WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_NULL, 0}}},
    };
    HWND w = Make();
    MSG msg;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const Posted &p : c.before)
            PostMessageA(w, p.message, p.key, 0);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        for (const Posted &p : c.after)
            PostMessageA(w, p.message, p.key, 0);
        for (const Posted &expected : c.taken) {
            const bool any = PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
            ASSERT_EQ(any, expected.message != WM_NULL);
            if (any) {
                EXPECT_EQ(msg.message, expected.message);
                EXPECT_EQ(msg.wParam, expected.key);
            }
        }
    }
}

TEST_F(WindowTest, DispatchAndSendCallTheClassProcedure)
{
    HWND w = Make();
    PostMessageA(w, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 4));
    const std::vector<Received> dispatched = {{w, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 4)}};
    EXPECT_EQ(Pump(), dispatched);

    Log().clear();
    SendMessageA(w, WM_KEYDOWN, VK_F4, 9);
    const std::vector<Received> sent = {{w, WM_KEYDOWN, VK_F4, 9}};
    EXPECT_EQ(Log(), sent);
    EXPECT_EQ(SendMessageA(nullptr, WM_KEYDOWN, VK_F4, 9), 0);
}

TEST_F(WindowTest, ScriptedMessagesGoToTheProgramWindowWhenTheirFrameHasCome)
{
    HWND w = Make();
    SeamKeyDownAtFrame(0, 'L');
    SeamKeyUpAtFrame(1, 'L');
    std::vector<Received> now = Pump();
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(now[0], (Received{w, WM_KEYDOWN, 'L', 1}));
    EXPECT_TRUE(Pump().empty()) << "frame 1 has not been presented";
}

TEST_F(WindowTest, KeysBecomeVirtualKeyMessages)
{
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode code;
        Uint16 mod;
        bool down;
        bool repeat;
        UINT message;
        WPARAM vk;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, true, false, WM_KEYDOWN, 'A'},
        {SDLK_z, SDL_SCANCODE_Y, 0, true, false, WM_KEYDOWN, 'Z'}, // a German layout's Z
        {SDLK_l, SDL_SCANCODE_L, KMOD_LCTRL, true, false, WM_KEYDOWN, 'L'},
        {0x0444, SDL_SCANCODE_A, 0, true, false, WM_KEYDOWN, 'A'}, // Cyrillic: by position
        {SDLK_5, SDL_SCANCODE_5, 0, true, false, WM_KEYDOWN, '5'},
        {SDLK_F4, SDL_SCANCODE_F4, 0, true, false, WM_KEYDOWN, VK_F4},
        {SDLK_F4, SDL_SCANCODE_F4, 0, true, true, WM_KEYDOWN, VK_F4},
        {SDLK_F4, SDL_SCANCODE_F4, 0, false, false, WM_KEYUP, VK_F4},
        {SDLK_F12, SDL_SCANCODE_F12, 0, true, false, WM_KEYDOWN, VK_F12},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, true, false, WM_KEYDOWN, VK_ESCAPE},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true, false, WM_KEYDOWN, VK_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, true, false, WM_KEYDOWN, VK_RIGHT},
        {SDLK_UP, SDL_SCANCODE_UP, 0, true, false, WM_KEYDOWN, VK_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, false, false, WM_KEYUP, VK_DOWN},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, true, false, WM_KEYDOWN, VK_PRIOR},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, true, false, WM_KEYDOWN, VK_NEXT},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, true, false, WM_KEYDOWN, VK_SHIFT},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, true, false, WM_KEYDOWN, VK_SHIFT},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL, true, false, WM_KEYDOWN, VK_CONTROL},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_RCTRL, false, false, WM_KEYUP, VK_CONTROL},
        {SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT, true, false, WM_SYSKEYDOWN, VK_MENU},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, false, false, WM_SYSKEYUP, VK_MENU},
        {SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, true, false, WM_SYSKEYDOWN, VK_F4},
        {SDLK_t, SDL_SCANCODE_T, KMOD_RALT, true, false, WM_SYSKEYDOWN, 'T'},
        {SDLK_F10, SDL_SCANCODE_F10, 0, true, false, WM_SYSKEYDOWN, VK_F10},
        {SDLK_F10, SDL_SCANCODE_F10, 0, false, false, WM_SYSKEYUP, VK_F10},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, true, false, WM_KEYDOWN, VK_NUMPAD0 + 5},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, true, false, WM_KEYDOWN, VK_OEM_1},
    };
    HWND w = Make();
    PassToDefault() = false; // Alt+F4 would close the window
    for (const Case &c : cases) {
        PushKey(w, c.down, c.sym, c.code, c.mod, c.repeat);
        std::vector<Received> got = Pump();
        ASSERT_EQ(got.size(), 1u) << "key " << c.sym;
        bool alt = (c.mod & KMOD_ALT) != 0;
        EXPECT_EQ(got[0], (Received{w, c.message, c.vk, Bits(alt, !c.down || c.repeat, !c.down)}))
            << "key " << c.sym;
    }
    PushKey(w, true, SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0, false);
    EXPECT_TRUE(Pump().empty()) << "a key without a virtual-key code gives no message";
}

TEST_F(WindowTest, AltF4ClosesThroughTheDefaultProcedure)
{
    HWND w = Make();
    PushKey(w, true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT, false);
    const std::vector<Received> chain = {
        {w, WM_SYSKEYDOWN, VK_F4, Bits(true, false, false)},
        {w, WM_SYSCOMMAND, SC_CLOSE, 0},
        {w, WM_CLOSE, 0, 0},
        {w, WM_SYSKEYUP, VK_F4, Bits(true, true, true)}, // F4 is still down as the window goes
        {w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(Pump(), chain);
    EXPECT_FALSE(IsWindow(w));
}

// A key that is down when its window loses the keyboard or goes away comes up there, and its
// repeats reach nothing more: its real release may go to another window or to none (a key tapped
// while F4 rebuilds the window), and SDL's Wayland driver goes on repeating such a key itself.
TEST_F(WindowTest, KeysHeldAsTheWindowLosesTheKeyboardComeUpThere)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
    Pump();
    PushKey(w, true, SDLK_F4, SDL_SCANCODE_F4, 0, false);
    PushKey(w, true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, false);
    PushKey(w, true, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, true);
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
    PushKey(w, true, SDLK_F4, SDL_SCANCODE_F4, 0, true);
    PushKey(w, false, SDLK_LEFT, SDL_SCANCODE_LEFT, 0, false); // SDL's own release comes too
    const std::vector<Received> lost = {
        {w, WM_KEYDOWN, VK_F4, Bits(false, false, false)},
        {w, WM_KEYDOWN, VK_LEFT, Bits(false, false, false)},
        {w, WM_KEYDOWN, VK_LEFT, Bits(false, true, false)},
        {w, WM_KEYUP, VK_F4, Bits(false, true, true)},
        {w, WM_KEYUP, VK_LEFT, Bits(false, true, true)},
        {w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_KEYUP, VK_LEFT, Bits(false, true, true)},
    };
    EXPECT_EQ(Pump(), lost);
    PushKey(w, true, SDLK_F4, SDL_SCANCODE_F4, 0, false);
    EXPECT_EQ(Pump(), (std::vector<Received>{{w, WM_KEYDOWN, VK_F4, Bits(false, false, false)}}))
        << "a new press counts";
}

TEST_F(WindowTest, KeysHeldAsTheWindowIsDestroyedComeUpBeforeItGoes)
{
    HWND w = Make();
    HWND next = Make();
    ShowWindow(w, SW_SHOW);
    ShowWindow(next, SW_SHOW);
    PushKey(w, true, SDLK_F4, SDL_SCANCODE_F4, 0, false);
    Pump();
    Log().clear();
    ASSERT_TRUE(DestroyWindow(w));
    const std::vector<Received> destroyed = {
        {w, WM_KEYUP, VK_F4, Bits(false, true, true)},
        {w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_DESTROY, 0, 0},
    };
    EXPECT_EQ(Log(), destroyed);

    // Repeats that SDL goes on making: for no window (and, as SDL has reset its keyboard, not
    // marked as repeats), then for the next window once it has the keyboard. A new press there
    // counts as ever.
    Log().clear();
    PushKey(nullptr, true, SDLK_F4, SDL_SCANCODE_F4, 0, false);
    PushKey(next, true, SDLK_F4, SDL_SCANCODE_F4, 0, true);
    EXPECT_TRUE(Pump().empty());
    PushKey(next, true, SDLK_F4, SDL_SCANCODE_F4, 0, false);
    EXPECT_EQ(Pump(),
              (std::vector<Received>{{next, WM_KEYDOWN, VK_F4, Bits(false, false, false)}}));
}

// On X11 a key pressed just as a window appears comes for no window, before SDL has taken note
// of the focus: it is a real press and goes to the window with the focus.
TEST_F(WindowTest, AKeyPressedForNoWindowGoesToTheFocus)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    Pump();
    Log().clear();
    PushKey(nullptr, true, SDLK_F4, SDL_SCANCODE_F4, 0, false);
    EXPECT_EQ(Pump(), (std::vector<Received>{{w, WM_KEYDOWN, VK_F4, Bits(false, false, false)}}));
}

TEST_F(WindowTest, MouseButtonsAndMotionCarryClientCoordinates)
{
    HWND w = Make();
    Uint32 id = SDL_GetWindowID(HostSdlWindow(WinHostWindow(w)));
    struct Case {
        Uint32 type;
        Uint8 button;
        UINT message;
        WPARAM buttonsAfter;
    };
    const Case cases[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, WM_LBUTTONDOWN, 0x01},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, WM_RBUTTONDOWN, 0x03},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, WM_LBUTTONUP, 0x02},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, WM_RBUTTONUP, 0x00},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, WM_MBUTTONDOWN, 0x10},
        {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, WM_MBUTTONUP, 0x00},
    };
    for (const Case &c : cases) {
        SDL_Event e = {};
        e.type = c.type;
        e.button.windowID = id;
        e.button.button = c.button;
        e.button.x = 17;
        e.button.y = 23;
        SDL_PushEvent(&e);
        EXPECT_EQ(Pump(),
                  (std::vector<Received>{{w, c.message, c.buttonsAfter, MAKELPARAM(17, 23)}}));
    }
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = 40;
    e.motion.y = 50;
    SDL_PushEvent(&e);
    EXPECT_EQ(Pump(), (std::vector<Received>{{w, WM_MOUSEMOVE, 0, MAKELPARAM(40, 50)}}));
}

TEST_F(WindowTest, WindowEventsBecomeActivationAndSizeMessagesOnce)
{
    HWND w = Make(320, 200);
    ShowWindow(w, SW_SHOW);
    Pump();

    PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(w, SDL_WINDOWEVENT_MINIMIZED);
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
    const std::vector<Received> minimised = {
        {w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0},
        {w, WM_SIZE, SIZE_MINIMIZED, 0},
    };
    EXPECT_EQ(Pump(), minimised);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 0);

    PushWindowEvent(w, SDL_WINDOWEVENT_RESTORED);
    PushWindowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 320, 200);
    const std::vector<Received> restored = {
        {w, WM_ACTIVATE, WA_ACTIVE, 0},
        {w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200)},
    };
    EXPECT_EQ(Pump(), restored);

    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED);
    const std::vector<Received> focus = {
        {w, WM_ACTIVATE, WA_INACTIVE, 0},
        {w, WM_ACTIVATE, WA_ACTIVE, 0},
    };
    EXPECT_EQ(Pump(), focus);

    SDL_SetWindowSize(HostSdlWindow(WinHostWindow(w)), 500, 400); // as a user's drag would
    PushWindowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
    PushWindowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED, 500, 400);
    EXPECT_EQ(Pump(), (std::vector<Received>{{w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(500, 400)}}));

    PushWindowEvent(w, SDL_WINDOWEVENT_CLOSE);
    EXPECT_EQ(Pump(),
              (std::vector<Received>{
                  {w, WM_CLOSE, 0, 0}, {w, WM_ACTIVATE, WA_INACTIVE, 0}, {w, WM_DESTROY, 0, 0}}));
}

TEST_F(WindowTest, ShowWindowMinimiseAndRestoreSendTheSameMessages)
{
    HWND w = Make(320, 200);
    ShowWindow(w, SW_SHOW);
    Log().clear();
    EXPECT_TRUE(ShowWindow(w, SW_MINIMIZE));
    EXPECT_EQ(Log(), (std::vector<Received>{{w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0},
                                            {w, WM_SIZE, SIZE_MINIMIZED, 0}}));
    EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & WS_MINIMIZE, 0);
    Log().clear();
    EXPECT_TRUE(ShowWindow(w, SW_RESTORE));
    EXPECT_EQ(Log(), (std::vector<Received>{{w, WM_ACTIVATE, WA_ACTIVE, 0},
                                            {w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(320, 200)}}));
    Log().clear();
    ShowWindow(w, SW_MINIMIZE);
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_EQ(Log().at(2), (Received{w, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0}))
        << "a window destroyed while minimised says so";
}

TEST_F(WindowTest, QuitRequestClosesTheWindow)
{
    HWND w = Make();
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    std::vector<Received> got = Pump();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], (Received{w, WM_CLOSE, 0, 0}));
}
