// SPDX-License-Identifier: MIT
// The null host's own records: a window is a size, a place and a few flags, with an EGL pbuffer
// of its size for GL to draw into; the events are those its own calls cause, queued in order.
#pragma once

#include "platform/host/host_export.h"

#include <epoxy/egl.h>

#include <string>

struct HostWindow {
    std::string m_title;
    int m_left = 0;
    int m_top = 0;
    int m_width = 1;
    int m_height = 1;
    int m_largestWidth = 0; // 0: no limit
    int m_largestHeight = 0;
    bool m_shown = false;
    bool m_bordered = true;
    bool m_resizable = false;
    bool m_onTop = false;
    bool m_minimized = false;
    bool m_maximized = false;
    bool m_fullScreen = false;
    bool m_modeChanged = false; // full screen set a display mode of its own
    RECT m_windowed{};          // the place and size before maximising or full screen
    EGLSurface m_surface = EGL_NO_SURFACE;
};

// EGL's display and the one config every window and context share, once video is up.
EGLDisplay NullDisplay();
EGLConfig NullConfig();
// Gives the window a pbuffer of its size, moving the current context onto it if it was on the
// old one. False, with NullSetError, when EGL refuses; the window keeps its old one.
bool NullMakeSurface(HostWindow *window);
void NullSetError(const std::string &error);
// Gives the window that size (at least 1 x 1) and a pbuffer of it, posting Resized when it changed.
void NullResize(HostWindow *window, int width, int height);

// The events the host's own calls cause, and what goes with a window.
void NullPost(HostEventKind kind, HostWindow *window);
void NullForgetWindow(HostWindow *window);
HostWindow *NullFocused();
void NullSetFocus(HostWindow *window);
