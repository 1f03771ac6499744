// SPDX-License-Identifier: MIT
// The null host's windows, message boxes, cursor and screen saver (see null_video.cpp for what
// the host is). A window is a record; what a window system would do to it, this host does at
// once, and posts the event a window system would send (null_events.cpp).
//
// HostCreateWindow        a hidden window of the request, or null with HostError(). Here: the
//                         record and a pbuffer of its size (1 x 1 at least; larger than EGL's
//                         largest pbuffer fails); unplaced windows go to 0, 0.
// HostDestroyWindow       the window and its events go.
// HostSetWindowShown      show or hide it. Here: a flag.
// HostSetWindowBordered, HostSetWindowResizable, HostSetWindowOnTop, HostSetWindowIcon: ask the
//                         window system. Here: flags, the icon dropped.
// HostRaiseWindow         bring it to the front. Here: nothing is in front of anything.
// HostFocusWindow         give it the keyboard. Here: FocusLost to the window that had it,
//                         FocusGained to this one.
// HostWindowSize, HostSetWindowSize: the client area's size; a new size posts Resized. Here: at
//                         once, capped by HostSetWindowLargest, and a new pbuffer.
// HostSetWindowPosition   move the client area. Here: the record.
// HostMinimizeWindow, HostMaximizeWindow, HostRestoreWindow, HostWindowMaximized: post
//                         Minimized, Resized, Restored. Maximised here is the desktop's size.
// HostSetWindowLargest    keep the window within a size.
// HostReadWindowSystem    read what the window system sent, taking no event. Here: nothing
//                         comes from outside.
// HostClientScreenRect, HostDrawableSize: the client area on the screen and in pixels.
// HostPixelScale, HostScreenScale: screen pixels per window pixel. Here: 1.
// HostMessageBox          the button pressed, or false when no dialog can be shown. Here: false;
//                         the window part then says so on standard error and takes the default.
// HostShowCursor, HostSetRelativeMouse, HostWarpMouse, HostGlobalMouse: the pointer. Here: a
//                         virtual pointer on the desktop, which only a warp moves.
// HostAllowScreenSaver    Here: no screen saver.
#include "null_internal.h"

#include <algorithm>
#include <vector>

namespace {

int g_mouseX = 0;
int g_mouseY = 0;

std::vector<HostWindow *> &Windows()
{
    static std::vector<HostWindow *> windows;
    return windows;
}

void Capped(HostWindow *window, int *width, int *height)
{
    if (window->m_largestWidth > 0)
        *width = std::min(*width, window->m_largestWidth);
    if (window->m_largestHeight > 0)
        *height = std::min(*height, window->m_largestHeight);
}

} // namespace

// Resizes the record and its pbuffer, posting Resized when the size changed.
void NullResize(HostWindow *window, int width, int height)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (width == window->m_width && height == window->m_height)
        return;
    const int oldWidth = window->m_width;
    const int oldHeight = window->m_height;
    window->m_width = width;
    window->m_height = height;
    if (!NullMakeSurface(window)) {
        window->m_width = oldWidth;
        window->m_height = oldHeight;
        return;
    }
    NullPost(HostEventKind::Resized, window);
}

HostWindow *HostCreateWindow(const HostWindowRequest &request)
{
    if (!HostVideoAvailable()) {
        NullSetError(HostVideoProblem());
        return nullptr;
    }
    auto *window = new HostWindow;
    window->m_title = request.title ? request.title : "";
    window->m_left = request.placed ? request.left : 0;
    window->m_top = request.placed ? request.top : 0;
    // As SDL makes them, a window has a pixel at least.
    window->m_width = std::max(request.width, 1);
    window->m_height = std::max(request.height, 1);
    window->m_resizable = request.resizable;
    window->m_bordered = request.bordered;
    if (!NullMakeSurface(window)) {
        delete window;
        return nullptr;
    }
    Windows().push_back(window);
    return window;
}

void HostDestroyWindow(HostWindow *window)
{
    if (!window)
        return;
    auto &windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    NullForgetWindow(window);
    if (eglGetCurrentSurface(EGL_DRAW) == window->m_surface)
        eglMakeCurrent(NullDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(NullDisplay(), window->m_surface);
    delete window;
}

void HostSetWindowShown(HostWindow *window, bool shown)
{
    window->m_shown = shown;
    if (!shown && NullFocused() == window)
        NullSetFocus(nullptr);
}

void HostSetWindowBordered(HostWindow *window, bool bordered)
{
    window->m_bordered = bordered;
}

void HostSetWindowResizable(HostWindow *window, bool resizable)
{
    window->m_resizable = resizable;
}

void HostSetWindowOnTop(HostWindow *window, bool onTop)
{
    window->m_onTop = onTop;
}

void HostRaiseWindow(HostWindow *) {}

void HostFocusWindow(HostWindow *window)
{
    if (window->m_shown)
        NullSetFocus(window);
}

void HostWindowSize(HostWindow *window, int *width, int *height)
{
    if (width)
        *width = window->m_width;
    if (height)
        *height = window->m_height;
}

void HostSetWindowSize(HostWindow *window, int width, int height)
{
    Capped(window, &width, &height);
    NullResize(window, width, height);
}

void HostSetWindowPosition(HostWindow *window, int left, int top)
{
    window->m_left = left;
    window->m_top = top;
}

void HostMinimizeWindow(HostWindow *window)
{
    if (window->m_minimized)
        return;
    window->m_minimized = true;
    NullPost(HostEventKind::Minimized, window);
}

void HostMaximizeWindow(HostWindow *window)
{
    if (window->m_minimized) {
        window->m_minimized = false;
        NullPost(HostEventKind::Restored, window);
    }
    if (window->m_maximized || window->m_fullScreen)
        return;
    window->m_windowed = {window->m_left, window->m_top, window->m_left + window->m_width,
                          window->m_top + window->m_height};
    int width = 0;
    int height = 0;
    HostDesktopMode(&width, &height, nullptr, nullptr);
    Capped(window, &width, &height);
    window->m_maximized = true;
    window->m_left = 0;
    window->m_top = 0;
    NullResize(window, width, height);
}

void HostRestoreWindow(HostWindow *window)
{
    if (window->m_minimized) {
        window->m_minimized = false;
        NullPost(HostEventKind::Restored, window);
        return;
    }
    if (!window->m_maximized)
        return;
    window->m_maximized = false;
    window->m_left = window->m_windowed.left;
    window->m_top = window->m_windowed.top;
    NullResize(window, window->m_windowed.right - window->m_windowed.left,
               window->m_windowed.bottom - window->m_windowed.top);
}

bool HostWindowMaximized(HostWindow *window)
{
    return window->m_maximized;
}

void HostSetWindowLargest(HostWindow *window, int width, int height)
{
    window->m_largestWidth = width;
    window->m_largestHeight = height;
}

void HostReadWindowSystem() {}

void HostSetWindowIcon(HostWindow *, const std::uint32_t *, int) {}

bool HostClientScreenRect(HostWindow *window, RECT *rect)
{
    if (!window || !rect)
        return false;
    *rect = {window->m_left, window->m_top, window->m_left + window->m_width,
             window->m_top + window->m_height};
    return true;
}

void HostDrawableSize(HostWindow *window, int *width, int *height)
{
    if (width)
        *width = window ? window->m_width : 0;
    if (height)
        *height = window ? window->m_height : 0;
}

float HostPixelScale(HostWindow *)
{
    return 1.0f;
}

float HostScreenScale(HostWindow *)
{
    return 1.0f;
}

bool HostMessageBox(HostWindow *, const char *, const char *, HostMessageIcon,
                    const HostMessageButton *, int, int, int *)
{
    NullSetError("the null host shows no dialogs");
    return false;
}

void HostShowCursor(bool) {}

void HostSetRelativeMouse(bool) {}

void HostWarpMouse(int x, int y)
{
    g_mouseX = x;
    g_mouseY = y;
}

void HostGlobalMouse(int *x, int *y)
{
    if (x)
        *x = g_mouseX;
    if (y)
        *y = g_mouseY;
}

void HostAllowScreenSaver(bool) {}
