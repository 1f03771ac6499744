// SPDX-License-Identifier: MIT
// Changes of a window's activation, minimised state, size and focus, each turned into messages
// once: the same change seen again (sent now, reported by the host later) gives nothing new.
#include "platform/win32/win32_export.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

#include <algorithm>

namespace {

HWND g_focus = nullptr;

} // namespace

void WinDeliver(HWND window, WinDelivery how, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (how == WinDelivery::Send)
        SendMessageA(window, message, wParam, lParam);
    else
        WinPost(window, message, wParam, lParam);
}

HWND WinFocusWindow()
{
    return g_focus;
}

HWND SetFocus(HWND window)
{
    HWND previous = g_focus;
    if (!window) {
        g_focus = nullptr;
        return previous;
    }
    if (!WinIsLive(window))
        return nullptr;
    // X refuses input focus for a window that is not mapped.
    if (window->m_visible)
        HostFocusWindow(window->m_host);
    g_focus = window;
    return previous;
}

void WinNoteFocus(HWND window, bool gained)
{
    if (gained) {
        g_focus = window;
        WinNoteActivation(window, true, WinDelivery::Post);
        WinCursorSync();
    } else {
        if (g_focus == window)
            g_focus = nullptr;
        if (!window->m_destroying)
            WinNoteActivation(window, false, WinDelivery::Post);
    }
}

void WinNoteActivation(HWND window, bool active, WinDelivery how)
{
    if (window->m_active == active)
        return;
    window->m_active = active;
    WinDeliver(window, how, WM_ACTIVATE,
               MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, window->m_minimized ? 1 : 0), 0);
}

void WinNoteMinimized(HWND window, bool minimized, WinDelivery how)
{
    if (window->m_minimized == minimized)
        return;
    window->m_minimized = minimized;
    window->m_active = !minimized;
    WinDeliver(window, how, WM_ACTIVATE,
               MAKEWPARAM(minimized ? WA_INACTIVE : WA_ACTIVE, minimized ? 1 : 0), 0);
    if (minimized) {
        window->m_sentWidth = window->m_sentHeight = 0;
        WinDeliver(window, how, WM_SIZE, SIZE_MINIMIZED, 0);
    } else {
        WinNoteSize(window, how, true);
    }
}

void WinClientSize(HWND window, int *width, int *height)
{
    if (window->m_scaledWidth > 0) {
        *width = window->m_scaledWidth;
        *height = window->m_scaledHeight;
        return;
    }
    HostWindowSize(window->m_host, width, height);
}

namespace {

// A size the window system imposed beyond the device's largest (xdotool windowsize, a window
// manager) is set back before the device draws into it: the driver would not survive it.
void KeepWithinLargest(HWND window)
{
    if (window->m_largestWidth <= 0 || window->m_largestHeight <= 0)
        return;
    int width = 0;
    int height = 0;
    HostWindowSize(window->m_host, &width, &height);
    if (width > window->m_largestWidth || height > window->m_largestHeight)
        HostSetWindowSize(window->m_host, std::min(width, window->m_largestWidth),
                          std::min(height, window->m_largestHeight));
}

} // namespace

void WinHoldClientSize(HWND window, int largestWidth, int largestHeight)
{
    if (!WinIsLive(window))
        return;
    window->m_largestWidth = largestWidth;
    window->m_largestHeight = largestHeight;
    HostSetWindowLargest(window->m_host, largestWidth, largestHeight);
    KeepWithinLargest(window);
}

void WinHeldDrawableSize(HWND window, int *width, int *height)
{
    *width = 0;
    *height = 0;
    if (!WinIsLive(window))
        return;
    HostReadWindowSystem();
    KeepWithinLargest(window);
    HostDrawableSize(window->m_host, width, height);
}

void WinNoteSize(HWND window, WinDelivery how, bool always)
{
    if (window->m_minimized)
        return;
    KeepWithinLargest(window);
    int width = 0;
    int height = 0;
    WinClientSize(window, &width, &height);
    if (!always && width == window->m_sentWidth && height == window->m_sentHeight)
        return;
    window->m_sentWidth = width;
    window->m_sentHeight = height;
    WPARAM kind = HostWindowMaximized(window->m_host) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    WinDeliver(window, how, WM_SIZE, kind, MAKELPARAM(width, height));
}

bool WinEnterFullScreen(HWND window, int width, int height, int refreshRate, bool *modeChanged)
{
    bool changed = false;
    if (modeChanged)
        *modeChanged = false;
    if (!WinIsLive(window) ||
        !HostEnterFullScreen(window->m_host, width, height, refreshRate, &changed))
        return false;
    if (modeChanged)
        *modeChanged = changed;
    window->m_scaledWidth = changed ? 0 : width;
    window->m_scaledHeight = changed ? 0 : height;
    WinNoteSize(window, WinDelivery::Post, false);
    return true;
}

void WinLeaveFullScreen(HWND window)
{
    if (!WinIsLive(window) || !HostWindowFullScreen(window->m_host))
        return;
    window->m_scaledWidth = 0;
    window->m_scaledHeight = 0;
    HostLeaveFullScreen(window->m_host);
}
