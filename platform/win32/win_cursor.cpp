// SPDX-License-Identifier: MIT
// The cursor display counter and the cursor position. While the counter is below 0 the pointer
// is hidden and the host reports relative motion, which moves a virtual cursor in screen pixels;
// the same mouse look then works on X11, Wayland and in full screen. While a hook asks for it the
// cursor is always the virtual one, so a test never moves the real pointer.
#include "platform/hooks/hooks_export.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

#include <algorithm>

namespace {

int g_counter = 0;
POINT g_cursor = {0, 0};
// Where the program last put the cursor. Mouse look puts it at the middle of its own window every
// frame and reads the motion since; on a screen smaller than the window (a phone, a desktop
// smaller than a scaled full screen) that middle lies off the screen, and held to the screen the
// cursor would give a turn in every frame without the mouse moving. So the place put stays as
// put, and motion stops at the screen's edge or at that place, whichever lies further out.
POINT g_placed = {0, 0};

bool Hidden()
{
    return g_counter < 0;
}

void Clamp(POINT *p)
{
    RECT screen;
    if (!HostScreenBounds(&screen) || screen.right <= screen.left || screen.bottom <= screen.top)
        return;
    const LONG left = std::min(screen.left, g_placed.x),
               right = std::max(screen.right - 1, g_placed.x);
    const LONG top = std::min(screen.top, g_placed.y),
               bottom = std::max(screen.bottom - 1, g_placed.y);
    p->x = std::min(std::max(p->x, left), right);
    p->y = std::min(std::max(p->y, top), bottom);
}

void TakeHookMotion()
{
    int dx = 0;
    int dy = 0;
    if (HookMouseMotion(&dx, &dy)) {
        g_cursor.x += dx;
        g_cursor.y += dy;
        Clamp(&g_cursor);
    }
}

bool RealPointer()
{
    return HostVideoStarted() && !HookVirtualPointer();
}

} // namespace

void WinCursorSync()
{
    if (!HostVideoStarted())
        return;
    HostShowCursor(!Hidden());
    HostSetRelativeMouse(Hidden());
}

void WinCursorAddMotion(int dx, int dy)
{
    if (!Hidden())
        return;
    g_cursor.x += dx;
    g_cursor.y += dy;
    Clamp(&g_cursor);
}

POINT WinCursorLast()
{
    return g_cursor;
}

int ShowCursor(BOOL show)
{
    bool wasHidden = Hidden();
    g_counter += show ? 1 : -1;
    if (wasHidden != Hidden()) {
        WinCursorSync();
        if (!Hidden() && RealPointer())
            HostWarpMouse(g_cursor.x, g_cursor.y);
    }
    return g_counter;
}

BOOL GetCursorPos(POINT *point)
{
    if (!point)
        return FALSE;
    TakeHookMotion();
    if (!Hidden() && RealPointer()) {
        int x = 0;
        int y = 0;
        HostGlobalMouse(&x, &y);
        g_cursor = {x, y};
    }
    *point = g_cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    TakeHookMotion();
    g_cursor = {x, y};
    g_placed = g_cursor;
    if (!Hidden() && RealPointer())
        HostWarpMouse(g_cursor.x, g_cursor.y);
    return TRUE;
}
