// SPDX-License-Identifier: MIT
// The null host's display (see null_video.cpp for what the host is): one desktop of 1024 x 768
// at 32 bits and 60 Hz, or the one a hook gives, and full screen over it.
//
// HostDesktopMode      the desktop's size, bits per pixel and refresh rate (0: unknown).
// HostScreenBounds     every display together, in screen pixels. Here: the desktop.
// HostEnterFullScreen  full screen at a size: a display mode of that size where the display
//                      lets the program set one (*modeChanged), else the desktop covered by a
//                      borderless window. Here: any size is a mode the display takes, but where
//                      a hook gives the desktop, whose mode is never changed, the window covers
//                      the desktop.
// HostWindowFullScreen whether it is.
// HostLeaveFullScreen  back to the window's place and size, the desktop's mode put back.
#include "null_internal.h"

#include "platform/hooks/hooks_export.h"

namespace {

const int kDesktopWidth = 1024;
const int kDesktopHeight = 768;
const int kDesktopBits = 32;
const int kDesktopRefresh = 60;

} // namespace

void HostDesktopMode(int *width, int *height, int *bitsPerPixel, int *refreshRate)
{
    int w = kDesktopWidth;
    int h = kDesktopHeight;
    int bits = kDesktopBits;
    int refresh = kDesktopRefresh;
    if (HookDesktopMode(&w, &h, &bits))
        refresh = 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (bitsPerPixel)
        *bitsPerPixel = bits;
    if (refreshRate)
        *refreshRate = refresh;
}

bool HostScreenBounds(RECT *bounds)
{
    int width = 0;
    int height = 0;
    HostDesktopMode(&width, &height, nullptr, nullptr);
    *bounds = {0, 0, width, height};
    return true;
}

bool HostEnterFullScreen(HostWindow *window, int width, int height, int, bool *modeChanged)
{
    if (modeChanged)
        *modeChanged = false;
    if (!window || width <= 0 || height <= 0)
        return false;
    int w = 0;
    int h = 0;
    int bits = 0;
    const bool changed = !HookDesktopMode(&w, &h, &bits);
    if (!changed)
        HostDesktopMode(&width, &height, nullptr, nullptr);
    if (!window->m_fullScreen && !window->m_maximized)
        window->m_windowed = {window->m_left, window->m_top, window->m_left + window->m_width,
                              window->m_top + window->m_height};
    window->m_fullScreen = true;
    window->m_modeChanged = changed;
    window->m_left = 0;
    window->m_top = 0;
    NullResize(window, width, height);
    if (modeChanged)
        *modeChanged = changed;
    return true;
}

bool HostWindowFullScreen(HostWindow *window)
{
    return window && window->m_fullScreen;
}

void HostLeaveFullScreen(HostWindow *window)
{
    if (!HostWindowFullScreen(window))
        return;
    window->m_fullScreen = false;
    window->m_modeChanged = false;
    if (window->m_maximized) {
        int width = 0;
        int height = 0;
        HostDesktopMode(&width, &height, nullptr, nullptr);
        NullResize(window, width, height);
        return;
    }
    window->m_left = window->m_windowed.left;
    window->m_top = window->m_windowed.top;
    NullResize(window, window->m_windowed.right - window->m_windowed.left,
               window->m_windowed.bottom - window->m_windowed.top);
}
