// The cursor display counter and the virtual cursor that mouse look reads while it is hidden.
#include "host_internal.h"
#include "platform/host/host.h"
#include "platform/win32/win_host.h"
#include "win32_recorder.h"

#include <SDL.h>

namespace {

POINT Cursor()
{
    POINT p = {-1, -1};
    EXPECT_TRUE(GetCursorPos(&p));
    return p;
}

void PushMotion(HWND w, int dx, int dy, int x = 0, int y = 0)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(HostSdlWindow(WinHostWindow(w)));
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void PushWindowEvent(HWND w, Uint8 event)
{
    SDL_Event e = {};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(HostSdlWindow(WinHostWindow(w)));
    e.window.event = event;
    SDL_PushEvent(&e);
}

} // namespace

TEST_F(WindowTest, ShowCursorKeepsTheDisplayCounter)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    int start = ShowCursor(TRUE) - 1;
    const struct {
        BOOL show;
        int change;
        bool hidden;
    } steps[] = {{FALSE, 0, false}, {FALSE, -1, true}, {FALSE, -2, true},
                 {TRUE, -1, true},  {TRUE, 0, false},  {TRUE, 1, false}};
    for (const auto &s : steps) {
        EXPECT_EQ(ShowCursor(s.show), start + s.change);
        if (start == 0) {
            EXPECT_EQ(SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE, s.hidden) << start + s.change;
        }
    }
    EXPECT_EQ(ShowCursor(FALSE), start);
}

TEST_F(WindowTest, HiddenCursorGivesExactlyTheMotionSinceItWasCentred)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    SeamSetDesktopMode(1024, 768, 32);
    ASSERT_TRUE(SetCursorPos(400, 300));
    ShowCursor(FALSE);

    SeamMoveMouse(7, -3);
    SeamMoveMouse(2, 1);
    POINT p = Cursor();
    EXPECT_EQ(p.x, 409);
    EXPECT_EQ(p.y, 298);
    EXPECT_EQ(Cursor().x, 409) << "motion is taken once";

    SetCursorPos(400, 300);
    EXPECT_EQ(Cursor().x, 400) << "re-centring is seen at once";

    PushMotion(w, 0, 0); // the pointer is in the window
    PushMotion(w, 5, 6); // what SDL reports in relative mode
    Pump();
    p = Cursor();
    EXPECT_EQ(p.x, 405);
    EXPECT_EQ(p.y, 306);

    SeamMoveMouse(-5000, 5000);
    p = Cursor();
    EXPECT_EQ(p.x, 0) << "the cursor stays on the screen";
    EXPECT_EQ(p.y, 767);

    ShowCursor(TRUE);
    SetCursorPos(400, 300);
    PushMotion(w, 5, 6);
    Pump();
    EXPECT_EQ(Cursor().x, 400) << "a visible cursor is not moved by relative reports";
    EXPECT_FALSE(GetCursorPos(nullptr));
}

// The first motion in a window (a new or full-screen window appearing under the pointer, or the
// pointer entering it again) and the motion that lands where the pointer was warped to are no
// movement of the mouse: SDL measures their relative part from wherever the pointer was seen last,
// and mouse look would jump.
TEST_F(WindowTest, ArrivalsAndWarpsDoNotMoveTheHiddenCursor)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    SeamSetDesktopMode(1024, 768, 32);
    ASSERT_TRUE(SetCursorPos(400, 300));
    ShowCursor(FALSE);
    int left = 0;
    int top = 0;
    SDL_GetWindowPosition(HostSdlWindow(WinHostWindow(w)), &left, &top);

    enum class Before { Nothing, Enter, Warp };
    const struct {
        const char *what;
        Before before;
        int dx, dy;
        POINT after;
    } steps[] = {
        {"the first motion in a new window", Before::Nothing, 100, 100, {400, 300}},
        {"motion after it", Before::Nothing, 5, 6, {405, 306}},
        {"the pointer entering again", Before::Enter, 30, 40, {405, 306}},
        {"motion after that", Before::Nothing, -5, -6, {400, 300}},
        {"the motion a warp makes", Before::Warp, 70, 80, {400, 300}},
        {"motion after the warp", Before::Nothing, 1, 2, {401, 302}},
    };
    for (const auto &step : steps) {
        if (step.before == Before::Enter)
            PushWindowEvent(w, SDL_WINDOWEVENT_ENTER);
        if (step.before == Before::Warp) {
            HostWarpMouse(left + 50, top + 60);
            PushMotion(w, step.dx, step.dy, 50, 60);
        } else {
            PushMotion(w, step.dx, step.dy, 10, 10);
        }
        Pump();
        POINT p = Cursor();
        EXPECT_EQ(p.x, step.after.x) << step.what;
        EXPECT_EQ(p.y, step.after.y) << step.what;
    }
    ShowCursor(TRUE);
}
