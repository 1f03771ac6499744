// SPDX-License-Identifier: MIT
// The one window of a page: the canvas, through SDL.
#include "web_internal.h"

#include <emscripten.h>

namespace {

HostWindow *g_window = nullptr;

// The canvas's place on the screen: the window's, the browser's own bars above the page, and
// the canvas's place in the page.
EM_JS(void, WebCanvasScreenPlace, (int *left, int *top), {
    var box = Module.canvas.getBoundingClientRect();
    var bars = Math.max(0, window.outerHeight - window.innerHeight);
    HEAP32[left >> 2] = Math.round(window.screenX + box.left);
    HEAP32[top >> 2] = Math.round(window.screenY + bars + box.top);
});

} // namespace

HostWindow *WebWindow()
{
    return g_window;
}

SDL_Window *HostSdlWindow(HostWindow *window)
{
    return window ? window->m_sdl : nullptr;
}

HostWindow *HostWindowWithId(std::uint32_t id)
{
    return g_window && g_window->m_id == id ? g_window : nullptr;
}

HostWindow *HostCreateWindow(const HostWindowRequest &request)
{
    if (g_window) {
        SDL_SetError("a page has one canvas, and it is taken");
        return nullptr;
    }
    // Not resizable for SDL: a resizable window's canvas would follow the page's layout.
    SDL_Window *sdl =
        SDL_CreateWindow(request.title ? request.title : "", SDL_WINDOWPOS_UNDEFINED,
                         SDL_WINDOWPOS_UNDEFINED, request.width, request.height, SDL_WINDOW_OPENGL);
    if (!sdl)
        return nullptr;
    g_window = new HostWindow{sdl, SDL_GetWindowID(sdl)};
    return g_window;
}

void HostDestroyWindow(HostWindow *window)
{
    if (!window || window != g_window)
        return;
    SDL_DestroyWindow(window->m_sdl);
    delete window;
    g_window = nullptr;
}

void HostWindowSize(HostWindow *window, int *width, int *height)
{
    SDL_GetWindowSize(window->m_sdl, width, height);
}

void HostSetWindowSize(HostWindow *window, int width, int height)
{
    SDL_SetWindowSize(window->m_sdl, width, height);
}

bool HostClientScreenRect(HostWindow *window, RECT *rect)
{
    if (!window || !rect)
        return false;
    int left = 0, top = 0, width = 0, height = 0;
    WebCanvasScreenPlace(&left, &top);
    SDL_GetWindowSize(window->m_sdl, &width, &height);
    *rect = {left, top, left + width, top + height};
    return true;
}

void HostDrawableSize(HostWindow *window, int *width, int *height)
{
    int w = 0, h = 0;
    if (window)
        SDL_GL_GetDrawableSize(window->m_sdl, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// The page lays the canvas out: these change nothing (see web_internal.h).
void HostSetWindowShown(HostWindow *, bool) {}
void HostSetWindowBordered(HostWindow *, bool) {}
void HostSetWindowResizable(HostWindow *, bool) {}
void HostSetWindowOnTop(HostWindow *, bool) {}
void HostRaiseWindow(HostWindow *) {}
void HostFocusWindow(HostWindow *) {}
void HostSetWindowPosition(HostWindow *, int, int) {}
void HostMinimizeWindow(HostWindow *) {}
void HostMaximizeWindow(HostWindow *) {}
void HostRestoreWindow(HostWindow *) {}
bool HostWindowMaximized(HostWindow *)
{
    return false;
}
void HostSetWindowIcon(HostWindow *, const std::uint32_t *, int) {}
// The page sizes the canvas, never beyond what the program asked for.
void HostSetWindowLargest(HostWindow *, int, int) {}
void HostReadWindowSystem() {}
