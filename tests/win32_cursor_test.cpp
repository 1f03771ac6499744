// SPDX-License-Identifier: MIT
// The cursor display counter and the virtual cursor that mouse look reads while it is hidden.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"
#include "platform/win32/win32_export.h"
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

// Mouse look centres the cursor in its window, which may reach past a small screen (a phone's
// page): the centre must read back as put, or every frame would turn the view.
TEST_F(WindowTest, HiddenCursorPutBeyondTheScreenStaysWherePut)
{
    HWND w = Make();
    ShowWindow(w, SW_SHOW);
    SeamSetDesktopMode(390, 844, 32);
    ShowCursor(FALSE);
    ASSERT_TRUE(SetCursorPos(400, 300));
    EXPECT_EQ(Cursor().x, 400) << "the centre, off the screen, as put";
    SeamMoveMouse(-7, 0);
    EXPECT_EQ(Cursor().x, 393);
    SeamMoveMouse(50, 0);
    EXPECT_EQ(Cursor().x, 400) << "motion stops at the place put, the further edge";
    SeamMoveMouse(-5000, 0);
    EXPECT_EQ(Cursor().x, 0) << "and at the screen's own edge";
    SetCursorPos(100, 100);
    SeamMoveMouse(5000, 0);
    EXPECT_EQ(Cursor().x, 389) << "a place on the screen leaves the screen's edge";
    ShowCursor(TRUE);
}

// A motion that SDL made before the cursor was hidden (a warp, a window appearing under the
// pointer), the pointer's arrival in a window (SDL measures the first place reported there from
// the last place it knew, in another window or none) and, on Wayland, the first place reported
// after the window was moved or resized (a compositor that places a window anew moves it under a
// still pointer, and SDL reports that as motion even in relative mode) are no movements of the
// mouse: mouse look would jump by them. Real relative motion in another window still counts, and
// so does the first motion after a window manager moved an X11 (or any other) window.
TEST_F(WindowTest, MotionThatIsNoMovementOfTheMouseDoesNotMoveTheCursor)
{
    HWND w = Make();
    HWND next = Make();
    ShowWindow(w, SW_SHOW);
    SeamSetDesktopMode(1024, 768, 32);
    PushMotion(w, 10, 20, 110, 120);
    SDL_Delay(5);
    ASSERT_TRUE(SetCursorPos(400, 300));
    ShowCursor(FALSE);
    const struct {
        const char *what;
        HWND window;
        Uint8 placed; // a window event before the motion, or 0
        int dx, dy, x, y;
        POINT after;
    } steps[] = {
        {"a motion made while the cursor was shown", nullptr, 0, 0, 0, 0, 0, {400, 300}},
        {"a motion made while it is hidden", w, 0, 5, 6, 115, 126, {405, 306}},
        {"arriving in the next window", next, 0, 65, 43, 180, 169, {405, 306}},
        {"moving there", next, 0, -5, -6, 175, 163, {400, 300}},
        {"real motion in another window", w, 0, 60, 0, 500, 300, {460, 300}},
        {"the place after a resize",
         w,
         SDL_WINDOWEVENT_SIZE_CHANGED,
         -50,
         -50,
         450,
         250,
         {410, 250}},
        {"moving after it", w, 0, 3, 4, 453, 254, {413, 254}},
        {"the place after a move", w, SDL_WINDOWEVENT_MOVED, 112, 84, 565, 338, {525, 338}},
        {"moving after that", w, 0, -3, -4, 562, 334, {522, 334}},
    };
    for (const auto &step : steps) {
        if (step.placed)
            PushWindowEvent(step.window, step.placed);
        if (step.window)
            PushMotion(step.window, step.dx, step.dy, step.x, step.y);
        Pump();
        POINT p = Cursor();
        EXPECT_EQ(p.x, step.after.x) << step.what;
        EXPECT_EQ(p.y, step.after.y) << step.what;
    }
    ShowCursor(TRUE);
}
