// SPDX-License-Identifier: MIT
// Window classes, window creation, placement, style changes and the messages they send.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"
#include "platform/win32/win32_export.h"
#include "win32_recorder.h"
#include "win_internal.h"

#include <SDL.h>

#include <limits>
#include <string>

namespace {

LRESULT CALLBACK Silent(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

WNDCLASSEXA ClassNamed(const char *name, HINSTANCE instance)
{
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Silent;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    return wc;
}

} // namespace

TEST_F(WindowTest, RegisteringRejectsBadStructsAndDuplicates)
{
    struct Case {
        const char *what;
        void (*spoil)(WNDCLASSEXA &);
    };
    const Case cases[] = {
        {"wrong cbSize", [](WNDCLASSEXA &wc) { wc.cbSize = sizeof wc - 4; }},
        {"no name", [](WNDCLASSEXA &wc) { wc.lpszClassName = nullptr; }},
        {"empty name", [](WNDCLASSEXA &wc) { wc.lpszClassName = ""; }},
        {"no procedure", [](WNDCLASSEXA &wc) { wc.lpfnWndProc = nullptr; }},
        {"same name, same instance", [](WNDCLASSEXA &wc) { wc.lpszClassName = kClass; }},
        {"same name in other case", [](WNDCLASSEXA &wc) { wc.lpszClassName = "qvtestWINDOW"; }},
    };
    for (const Case &c : cases) {
        WNDCLASSEXA wc = ClassNamed("QvOther", Instance());
        c.spoil(wc);
        EXPECT_EQ(RegisterClassExA(&wc), 0) << c.what;
    }
    EXPECT_EQ(RegisterClassExA(nullptr), 0);

    // The same name for another instance is another class.
    WNDCLASSEXA forNoModule = ClassNamed(kClass, nullptr);
    EXPECT_NE(RegisterClassExA(&forNoModule), 0);
    EXPECT_TRUE(UnregisterClassA(kClass, nullptr));
    EXPECT_FALSE(UnregisterClassA(kClass, nullptr));
}

TEST_F(WindowTest, UnregisteringNeedsARegisteredClassWithoutWindows)
{
    EXPECT_FALSE(UnregisterClassA("QvNeverRegistered", Instance()));
    WNDCLASSEXA wc = ClassNamed("QvBusy", Instance());
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND w = CreateWindowExA(0, "QvBusy", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                             Instance(), nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(UnregisterClassA("QvBusy", Instance()));
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_TRUE(UnregisterClassA("QvBusy", Instance()));
    EXPECT_EQ(CreateWindowExA(0, "QvBusy", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, Instance(), nullptr),
              nullptr);
}

TEST_F(WindowTest, FaultPointsFailTheNamedCallOnce)
{
    auto failNext = [](HookFault point) { SeamFailCall(point, SeamCallCount(point) + 1); };
    WNDCLASSEXA wc = ClassNamed("QvFaulty", Instance());
    failNext(HookFault::kRegisterClassExA);
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_NE(RegisterClassExA(&wc), 0);

    failNext(HookFault::kCreateWindowExA);
    EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                              Instance(), nullptr),
              nullptr);

    HWND w = Make();
    failNext(HookFault::kSetWindowPos);
    EXPECT_FALSE(SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 200, 200, SWP_SHOWWINDOW));
    EXPECT_EQ(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE, 0);

    failNext(HookFault::kDestroyWindow);
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_TRUE(IsWindow(w));

    failNext(HookFault::kUnregisterClassA);
    EXPECT_FALSE(UnregisterClassA("QvFaulty", Instance()));
    EXPECT_TRUE(UnregisterClassA("QvFaulty", Instance()));
}

TEST_F(WindowTest, OuterRectanglePlacesTheClientArea)
{
    struct Case {
        DWORD style;
        RECT outer; // for a client area of (0, 0, 800, 600)
        bool borderless;
        bool resizable;
    };
    const Case cases[] = {
        {WS_OVERLAPPEDWINDOW, {-4, -28, 804, 604}, false, true},
        {WS_CAPTION | WS_SYSMENU, {-1, -25, 801, 601}, false, false},
        {WS_BORDER, {-1, -1, 801, 601}, false, false},
        {WS_POPUP, {0, 0, 800, 600}, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.style);
        RECT outer = {0, 0, 800, 600};
        ASSERT_TRUE(AdjustWindowRect(&outer, c.style, FALSE));
        EXPECT_EQ(outer.left, c.outer.left);
        EXPECT_EQ(outer.top, c.outer.top);
        EXPECT_EQ(outer.right, c.outer.right);
        EXPECT_EQ(outer.bottom, c.outer.bottom);

        int width = outer.right - outer.left;
        int height = outer.bottom - outer.top;
        HWND w = CreateWindowExA(0, kClass, "Placed", c.style, CW_USEDEFAULT, CW_USEDEFAULT, width,
                                 height, nullptr, nullptr, Instance(), nullptr);
        ASSERT_NE(w, nullptr);
        m_made.push_back(w);
        RECT client;
        ASSERT_TRUE(GetClientRect(w, &client));
        EXPECT_EQ(client.right - client.left, 800);
        EXPECT_EQ(client.bottom - client.top, 600);

        SDL_Window *sdl = HostSdlWindow(WinHostWindow(w));
        ASSERT_NE(sdl, nullptr);
        Uint32 flags = SDL_GetWindowFlags(sdl);
        EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
        EXPECT_TRUE(flags & SDL_WINDOW_OPENGL);
        EXPECT_EQ((flags & SDL_WINDOW_BORDERLESS) != 0, c.borderless);
        EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, c.resizable);
        EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Placed");

        ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, outer.left + 20, outer.top + 30, width, height,
                                 SWP_SHOWWINDOW));
        RECT screen;
        ASSERT_TRUE(HostClientScreenRect(WinHostWindow(w), &screen));
        EXPECT_EQ(screen.left, 20);
        EXPECT_EQ(screen.top, 30);
        EXPECT_EQ(screen.right, 820);
        EXPECT_EQ(screen.bottom, 630);
        EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE, 0);
        int drawableWidth = 0;
        int drawableHeight = 0;
        HostDrawableSize(WinHostWindow(w), &drawableWidth, &drawableHeight);
        EXPECT_EQ(drawableWidth, 800);
        EXPECT_EQ(drawableHeight, 600);
        DestroyWindow(w);
    }
    RECT menu = {0, 0, 10, 10};
    EXPECT_FALSE(AdjustWindowRect(&menu, WS_OVERLAPPEDWINDOW, TRUE));
}

// Edges at the ends of the LONG range stay there instead of wrapping to the other end.
TEST(AdjustWindowRect, HoldsEdgesAtTheLimits)
{
    const LONG lowest = std::numeric_limits<LONG>::min();
    const LONG highest = std::numeric_limits<LONG>::max();
    RECT outer = {lowest, lowest + 2, highest, highest - 2};
    ASSERT_TRUE(AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE));
    EXPECT_EQ(outer.left, lowest);
    EXPECT_EQ(outer.top, lowest);
    EXPECT_EQ(outer.right, highest);
    EXPECT_EQ(outer.bottom, highest);
}

TEST_F(WindowTest, StyleChangeIsRealAndReturnsThePreviousStyle)
{
    HWND w = Make(400, 300);
    SDL_Window *sdl = HostSdlWindow(WinHostWindow(w));
    LONG previous = SetWindowLongA(w, GWL_STYLE, LONG(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    EXPECT_EQ(DWORD(previous), DWORD(WS_OVERLAPPEDWINDOW));
    Uint32 flags = SDL_GetWindowFlags(sdl);
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    // The offscreen driver cannot change a window's border; a real display can.
    if (std::string(SDL_GetCurrentVideoDriver()) != "offscreen") {
        EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
        EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
    }
    EXPECT_EQ(DWORD(GetWindowLongA(w, GWL_STYLE)), DWORD(WS_POPUP | WS_VISIBLE | WS_SYSMENU));
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
}

TEST_F(WindowTest, ShowingAndSizingSendTheirMessagesInsideTheCall)
{
    HWND w = Make(800, 600);
    RECT outer = {0, 0, 800, 600};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    Log().clear();
    ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, outer.left + 20, outer.top + 30,
                             outer.right - outer.left, outer.bottom - outer.top, SWP_SHOWWINDOW));
    const std::vector<Received> shown = {
        {w, WM_ACTIVATE, WA_ACTIVE, 0},
        {w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 600)},
        {w, WM_SYSCOMMAND, SC_SCREENSAVE, 0},
        {w, WM_SYSCOMMAND, SC_MONITORPOWER, 2},
    };
    EXPECT_EQ(Log(), shown);

    Log().clear();
    EXPECT_TRUE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(SetForegroundWindow(w));
    EXPECT_EQ(SetFocus(w), nullptr);
    EXPECT_EQ(SetFocus(w), w);
    EXPECT_TRUE(Log().empty()) << "showing a shown window sends nothing";

    ASSERT_TRUE(SetWindowPos(w, HWND_NOTOPMOST, 0, 0, 640 + 8, 480 + 32, SWP_NOMOVE));
    const std::vector<Received> sized = {{w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480)}};
    EXPECT_EQ(Log(), sized);

    // SDL's own reports of these changes come later; they bring no second WM_SIZE.
    for (const Received &r : Pump())
        EXPECT_NE(r.message, WM_SIZE) << r;

    Log().clear();
    ASSERT_TRUE(DestroyWindow(w));
    const std::vector<Received> destroyed = {{w, WM_ACTIVATE, WA_INACTIVE, 0},
                                             {w, WM_DESTROY, 0, 0}};
    EXPECT_EQ(Log(), destroyed);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(HostSdlWindow(WinHostWindow(w)), nullptr);
    EXPECT_EQ(SetFocus(nullptr), nullptr) << "a destroyed window loses the focus";
}

// The device's largest client area: the window is held to it at once, a size that the window
// system imposes beyond it (xdotool windowsize, a window manager) is set back before a frame is
// shown, and the window procedure hears of the size held, never of the one imposed.
TEST_F(WindowTest, ImposedSizesAreHeldToTheDevicesLargest)
{
    HWND w = Make(800, 600);
    ShowWindow(w, SW_SHOW);
    Pump();
    SDL_Window *sdl = HostSdlWindow(WinHostWindow(w));
    WinHoldClientSize(w, 700, 500);
    RECT client = {};
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 700);
    EXPECT_EQ(client.bottom, 500);
    // A window system that pays no heed to the largest size asked for.
    SDL_SetWindowMaximumSize(sdl, 65535, 65535);

    const struct {
        int width, height; // imposed
        int heldWidth, heldHeight;
    } cases[] = {{32767, 32767, 700, 500}, {640, 2000, 640, 500}, {300, 200, 300, 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        SDL_SetWindowSize(sdl, c.width, c.height);
        int width = 0;
        int height = 0;
        WinHeldDrawableSize(w, &width, &height);
        EXPECT_EQ(width, c.heldWidth);
        EXPECT_EQ(height, c.heldHeight);
        for (const Received &r : Pump()) {
            if (r.message == WM_SIZE) {
                EXPECT_EQ(r.lParam, MAKELPARAM(c.heldWidth, c.heldHeight));
            }
        }
        GetClientRect(w, &client);
        EXPECT_EQ(client.right, c.heldWidth);
        EXPECT_EQ(client.bottom, c.heldHeight);
    }
}

TEST_F(WindowTest, ScreenSaverStaysOffOnlyWhileTheProcedureDropsItsCommands)
{
    struct Case {
        bool drop;
        bool allowed;
    };
    for (const Case c : {Case{true, false}, Case{false, true}, Case{true, false}}) {
        DropScreenSaver() = c.drop;
        HWND w = Make();
        ShowWindow(w, SW_SHOW);
        EXPECT_EQ(SDL_IsScreenSaverEnabled() == SDL_TRUE, c.allowed) << "drop " << c.drop;
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, ProgramIconIsAPlanetAndStockResourcesComeFromNoModule)
{
    HICON icon = LoadIconA(Instance(), MAKEINTRESOURCE(101));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(Instance(), MAKEINTRESOURCE(101)), icon);
    EXPECT_EQ(LoadIconA(Instance(), IDI_WINLOGO), nullptr);
    EXPECT_EQ(LoadIconA(Instance(), MAKEINTRESOURCE(102)), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadIconA(nullptr, IDI_WINLOGO), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);

    // Both pictures: an opaque rust-red disc on a transparent square.
    for (const auto *picture : {&icon->m_large, &icon->m_small}) {
        int size = picture == &icon->m_large ? 32 : 16;
        ASSERT_EQ(picture->size(), std::size_t(size * size));
        auto at = [&](int x, int y) { return (*picture)[std::size_t(y) * size + x]; };
        for (std::uint32_t corner : {at(0, 0), at(size - 1, 0), at(0, size - 1)})
            EXPECT_EQ(corner >> 24, 0u);
        std::uint32_t centre = at(size / 2, size / 2);
        EXPECT_EQ(centre >> 24, 0xFFu);
        unsigned red = (centre >> 16) & 0xFF, green = (centre >> 8) & 0xFF, blue = centre & 0xFF;
        EXPECT_GT(red, 2 * green) << std::hex << centre;
        EXPECT_GT(green, blue) << std::hex << centre;
    }

    WNDCLASSEXA wc = ClassNamed("QvIconic", Instance());
    wc.hIconSm = icon;
    wc.hIcon = LoadIconA(Instance(), IDI_WINLOGO);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_NE(RegisterClassExA(&wc), 0);
    HWND w = CreateWindowExA(0, "QvIconic", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, Instance(), nullptr);
    EXPECT_NE(w, nullptr);
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("QvIconic", Instance()));
}

TEST_F(WindowTest, DesktopModeAndFullScreenFollowTheSeam)
{
    SeamSetDesktopMode(1280, 1024, 16);
    int width = 0;
    int height = 0;
    int bits = 0;
    int refresh = -1;
    HostDesktopMode(&width, &height, &bits, &refresh);
    EXPECT_EQ(width, 1280);
    EXPECT_EQ(height, 1024);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(refresh, 0);

    HWND w = Make(640, 480);
    bool modeChanged = true;
    ASSERT_TRUE(WinEnterFullScreen(w, 640, 480, 0, &modeChanged));
    EXPECT_FALSE(modeChanged) << "the real display mode is never changed under the seam";
    EXPECT_TRUE(SDL_GetWindowFlags(HostSdlWindow(WinHostWindow(w))) & SDL_WINDOW_FULLSCREEN);
    WinLeaveFullScreen(w);
    EXPECT_FALSE(SDL_GetWindowFlags(HostSdlWindow(WinHostWindow(w))) & SDL_WINDOW_FULLSCREEN);
    EXPECT_FALSE(WinEnterFullScreen(nullptr, 640, 480, 0, &modeChanged));
}

// The window system takes titles as UTF-8, as the dialogs do: an ill-formed one is mended.
TEST_F(WindowTest, TitlesReachTheWindowSystemAsUtf8)
{
    struct Case {
        const char *title;
        const char *shown;
    };
    const Case cases[] = {
        {"Tarvellion", "Tarvellion"},
        {"Okno \xC4\x8D\xC4\xBE\xC5\xBE", "Okno \xC4\x8D\xC4\xBE\xC5\xBE"}, // čľž
        {"Zl\xE9 okno", "Zl\xEF\xBF\xBD okno"},
    };
    for (const Case &c : cases) {
        HWND w = CreateWindowExA(0, kClass, c.title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 200, 100, nullptr, nullptr, Instance(), nullptr);
        ASSERT_NE(w, nullptr);
        m_made.push_back(w);
        EXPECT_STREQ(SDL_GetWindowTitle(HostSdlWindow(WinHostWindow(w))), c.shown);
    }
}
