// SPDX-License-Identifier: MIT
// Style, place, size and visibility of a window, with the messages these changes send.
#include "platform/hooks/hooks_export.h"
#include "platform/report/report_export.h"
#include "win_frame.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr UINT kSupportedPosFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                    SWP_FRAMECHANGED | SWP_SHOWWINDOW | SWP_HIDEWINDOW;

DWORD FullStyle(HWND window)
{
    return window->m_style | (window->m_visible ? DWORD(WS_VISIBLE) : 0) |
           (window->m_minimized ? DWORD(WS_MINIMIZE) : 0);
}

// Returns true when the window became visible in this call.
bool SetShown(HWND window, bool shown)
{
    if (shown == window->m_visible)
        return false;
    window->m_visible = shown;
    if (!shown) {
        HostSetWindowShown(window->m_host, false);
        return false;
    }
    HostSetWindowShown(window->m_host, true);
    if (!window->m_shownOnce) {
        window->m_shownOnce = true;
        WinNoteActivation(window, true, WinDelivery::Send);
    }
    WinNoteSize(window, WinDelivery::Send, true);
    WinAskScreenSaver(window);
    return true;
}

// An edge moved by a frame, held at the limits of a LONG: a size read from a file may be as large
// as the type allows.
LONG MovedEdge(LONG edge, int by)
{
    const std::int64_t moved = std::int64_t(edge) + by;
    return static_cast<LONG>(std::clamp<std::int64_t>(moved, std::numeric_limits<LONG>::min(),
                                                      std::numeric_limits<LONG>::max()));
}

} // namespace

LONG GetWindowLongA(HWND window, int index)
{
    if (!WinIsLive(window))
        return 0;
    if (index != GWL_STYLE) {
        ReportOnce("GetWindowLongA: only GWL_STYLE is supported");
        return 0;
    }
    return static_cast<LONG>(FullStyle(window));
}

LONG SetWindowLongA(HWND window, int index, LONG value)
{
    if (!WinIsLive(window))
        return 0;
    if (index != GWL_STYLE) {
        ReportOnce("SetWindowLongA: only GWL_STYLE is supported");
        return 0;
    }
    DWORD previous = FullStyle(window);
    DWORD style = static_cast<DWORD>(value);
    window->m_style = style & ~DWORD(WS_VISIBLE | WS_MINIMIZE);
    HostSetWindowBordered(window->m_host, WinHasBorder(style));
    HostSetWindowResizable(window->m_host, (style & WS_THICKFRAME) != 0);
    SetShown(window, (style & WS_VISIBLE) != 0);
    return static_cast<LONG>(previous);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    if (HookFail(HookFault::kSetWindowPos))
        return FALSE;
    if (!WinIsLive(window))
        return FALSE;
    if (flags & ~kSupportedPosFlags) {
        ReportOnce("SetWindowPos: only the size, move, z-order, show and hide flags are supported");
        return FALSE;
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            HostSetWindowOnTop(window->m_host, insertAfter == HWND_TOPMOST);
        } else if (insertAfter == HWND_TOP) {
            if (!(flags & SWP_NOACTIVATE) && window->m_visible)
                HostRaiseWindow(window->m_host);
        } else {
            ReportOnce("SetWindowPos: placing a window below another is not supported");
            return FALSE;
        }
    }

    WinFrame frame = WinFrameFor(window->m_style);
    bool sized = false;
    if (!(flags & SWP_NOSIZE)) {
        int width = std::max(1, cx - frame.left - frame.right);
        int height = std::max(1, cy - frame.top - frame.bottom);
        int oldWidth = 0;
        int oldHeight = 0;
        HostWindowSize(window->m_host, &oldWidth, &oldHeight);
        if (width != oldWidth || height != oldHeight) {
            HostSetWindowSize(window->m_host, width, height);
            sized = true;
        }
    }
    // The host places the client area, which lies inside the frame. A window about to be shown is
    // placed once it is, below: under a window manager SDL waits 100 ms in vain for a hidden
    // window to move.
    const bool showing = (flags & SWP_SHOWWINDOW) && !window->m_visible;
    if (!(flags & SWP_NOMOVE) && !showing)
        HostSetWindowPosition(window->m_host, x + frame.left, y + frame.top);

    bool shownNow = false;
    if (flags & SWP_SHOWWINDOW)
        shownNow = SetShown(window, true);
    else if (flags & SWP_HIDEWINDOW)
        SetShown(window, false);
    // Placed after its map, where a window manager would otherwise place it as it liked.
    if (shownNow && !(flags & SWP_NOMOVE))
        HostSetWindowPosition(window->m_host, x + frame.left, y + frame.top);
    if (sized && !shownNow)
        WinNoteSize(window, WinDelivery::Send, true);
    return TRUE;
}

BOOL ShowWindow(HWND window, int command)
{
    if (!WinIsLive(window))
        return FALSE;
    BOOL wasVisible = window->m_visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        SetShown(window, false);
        break;
    case SW_SHOW:
        SetShown(window, true);
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        SetShown(window, true);
        if (window->m_minimized || HostWindowMaximized(window->m_host)) {
            HostRestoreWindow(window->m_host);
            WinNoteMinimized(window, false, WinDelivery::Send);
            WinNoteSize(window, WinDelivery::Send, false);
        }
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        SetShown(window, true);
        HostMinimizeWindow(window->m_host);
        WinNoteMinimized(window, true, WinDelivery::Send);
        break;
    case SW_SHOWMAXIMIZED:
        SetShown(window, true);
        HostMaximizeWindow(window->m_host);
        WinNoteSize(window, WinDelivery::Send, false);
        break;
    default:
        ReportOnce("ShowWindow: unsupported show command " + std::to_string(command));
        return FALSE;
    }
    return wasVisible;
}

BOOL SetForegroundWindow(HWND window)
{
    if (!WinIsLive(window))
        return FALSE;
    if (window->m_visible)
        HostRaiseWindow(window->m_host);
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT *rect)
{
    if (!WinIsLive(window) || !rect)
        return FALSE;
    int width = 0;
    int height = 0;
    if (!window->m_minimized)
        WinClientSize(window, &width, &height);
    *rect = {0, 0, width, height};
    return TRUE;
}

BOOL AdjustWindowRect(RECT *rect, DWORD style, BOOL menu)
{
    if (!rect)
        return FALSE;
    if (menu) {
        ReportOnce("AdjustWindowRect: menus are not supported");
        return FALSE;
    }
    WinFrame frame = WinFrameFor(style);
    rect->left = MovedEdge(rect->left, -frame.left);
    rect->top = MovedEdge(rect->top, -frame.top);
    rect->right = MovedEdge(rect->right, frame.right);
    rect->bottom = MovedEdge(rect->bottom, frame.bottom);
    return TRUE;
}
