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

// The canvas fitted to the page: shown at the window's size in CSS pixels, or smaller, in its
// shape, where the page's viewport is smaller (a phone, portrait or landscape); its drawing buffer
// has the device pixels it covers (the CSS size times devicePixelRatio), so the browser does not
// scale the picture up. It follows the viewport's size and the ratio (zoom, another screen); when
// the buffer's pixels per window pixel are no longer those the device took, the display is to be
// made again at the new scale.
EM_JS(void, WebFitCanvas, (int width, int height), {
    var canvas = Module.canvas;
    var view = Module.qvView;
    if (!view) {
        view =
            Module.qvView = {width : width, height : height, scale : 1, taken : 0, stale : false};
        view.fit = function()
        {
            var shown = document.fullscreenElement;
            var full = shown != null && shown.contains(canvas);
            var ratio = window.devicePixelRatio || 1;
            var fit = 1;
            // Full screen keeps the window's size, times the ratio, and the browser scales it.
            if (!full) {
                var style = getComputedStyle(document.body);
                var across = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
                var down = parseFloat(style.paddingTop) + parseFloat(style.paddingBottom);
                var root = document.documentElement;
                fit = Math.min(1, (root.clientWidth - across) / view.width,
                               (root.clientHeight - down) / view.height);
                canvas.style.width = view.width * fit + 'px';
                canvas.style.height = view.height * fit + 'px';
            }
            if (!(fit > 0))
                fit = 1;
            var bufferWidth = Math.max(1, Math.round(view.width * fit * ratio));
            // The device scales both sides by one float, the width's: the height made from it
            // is the device's back buffer's, which then fits the canvas and is drawn straight
            // into it (a row more or less, and every frame would be drawn aside and scaled).
            var bufferHeight =
                Math.max(1, Math.round(view.height * Math.fround(bufferWidth / view.width)));
            if (canvas.width != bufferWidth)
                canvas.width = bufferWidth;
            if (canvas.height != bufferHeight)
                canvas.height = bufferHeight;
            view.scale = bufferWidth / view.width;
            view.ratio = ratio;
            if (view.taken && Math.abs(view.scale - view.taken) > 1e-3)
                view.stale = true;
        };
        var watchRatio = function()
        {
            var query = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
            query.addEventListener('change',
                                   function() {
                                       view.fit();
                                       watchRatio();
                                   },
                                   {once : true});
        };
        watchRatio();
        window.addEventListener(
            'resize', function() { view.fit(); });
        document.addEventListener(
            'fullscreenchange', function() { view.fit(); });
    }
    view.width = width;
    view.height = height;
    view.fit();
});

EM_JS(void, WebCanvasBuffer, (int *width, int *height), {
    HEAP32[width >> 2] = Module.canvas.width;
    HEAP32[height >> 2] = Module.canvas.height;
});

// The buffer's pixels per window pixel, now taken by a device.
EM_JS(float, WebTakeCanvasScale, (), {
    var view = Module.qvView;
    view.fit();
    view.taken = view.scale;
    view.stale = false;
    return view.scale;
});

EM_JS(float, WebScreenRatio, (), { return Module.qvView ? Module.qvView.ratio : 1; });

EM_JS(int, WebTakeCanvasStale, (), {
    var view = Module.qvView;
    if (!view)
        return 0;
    // Not every change of the ratio comes as an event (an emulated screen's does not).
    if ((window.devicePixelRatio || 1) != view.ratio)
        view.fit();
    if (!view.stale)
        return 0;
    view.stale = false;
    return 1;
});

} // namespace

void WebFitToPage(HostWindow *window)
{
    int width = 0, height = 0;
    SDL_GetWindowSize(window->m_sdl, &width, &height);
    WebFitCanvas(width, height);
}

bool WebScaleChanged()
{
    return WebTakeCanvasStale() != 0;
}

float HostPixelScale(HostWindow *window)
{
    return window ? WebTakeCanvasScale() : 1.0f;
}

float HostScreenScale(HostWindow *)
{
    return WebScreenRatio();
}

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
    WebFitToPage(g_window);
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
    WebFitToPage(window); // SDL gives the canvas a buffer of the window's size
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

// The canvas's drawing buffer: SDL's answer in a page is the window's size.
void HostDrawableSize(HostWindow *window, int *width, int *height)
{
    int w = 0, h = 0;
    if (window)
        WebCanvasBuffer(&w, &h);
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
