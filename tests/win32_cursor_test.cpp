// The cursor display counter and the virtual cursor that mouse look reads while it is hidden.
#include "platform/host/host.h"
#include "platform/host/host_internal.h"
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

void PushMotion(HWND w, int dx, int dy)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = SDL_GetWindowID(HostSdlWindow(WinHostWindow(w)));
    e.motion.xrel = dx;
    e.motion.yrel = dy;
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
