// Display modes, full screen and where a window's client area lies. While the test seam is on
// the desktop is the seam's and the real display mode is never changed.
#include "host.h"
#include "host_internal.h"
#include "seam_internal.h"
#include "win_internal.h"

#include <SDL.h>
#include <algorithm>

namespace {

int BitsOf(Uint32 format)
{
    switch (SDL_BYTESPERPIXEL(format)) {
    case 2:
        return 16;
    case 3:
        return 24;
    default:
        return 32;
    }
}

int DisplayOf(SDL_Window *window)
{
    int index = SDL_GetWindowDisplayIndex(window);
    return index < 0 ? 0 : index;
}

} // namespace

void HostDesktopMode(int *width, int *height, int *bitsPerPixel, int *refreshRate)
{
    int w = 0;
    int h = 0;
    int bits = 32;
    int refresh = 0;
    SDL_DisplayMode mode;
    if (SeamOn()) {
        SeamDesktop(&w, &h, &bits);
    } else if (HostVideoAvailable() && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        w = mode.w;
        h = mode.h;
        bits = BitsOf(mode.format);
        refresh = mode.refresh_rate;
    }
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
    if (SeamOn()) {
        int w = 0;
        int h = 0;
        HostDesktopMode(&w, &h, nullptr, nullptr);
        *bounds = {0, 0, w, h};
        return true;
    }
    if (!HostVideoStarted())
        return false;
    int displays = SDL_GetNumVideoDisplays();
    bool any = false;
    for (int i = 0; i < displays; ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) != 0)
            continue;
        RECT next = {r.x, r.y, r.x + r.w, r.y + r.h};
        if (!any) {
            *bounds = next;
            any = true;
        } else {
            bounds->left = std::min(bounds->left, next.left);
            bounds->top = std::min(bounds->top, next.top);
            bounds->right = std::max(bounds->right, next.right);
            bounds->bottom = std::max(bounds->bottom, next.bottom);
        }
    }
    return any;
}

bool HostEnterFullScreen(HWND window, int width, int height, int refreshRate, bool *modeChanged)
{
    SDL_Window *sdl = HostSdlWindow(window);
    if (modeChanged)
        *modeChanged = false;
    if (!sdl || width <= 0 || height <= 0)
        return false;
    bool changed = false;
    if (!SeamOn()) {
        SDL_DisplayMode wanted = {0, width, height, refreshRate, nullptr};
        SDL_DisplayMode closest;
        changed = SDL_GetClosestDisplayMode(DisplayOf(sdl), &wanted, &closest) &&
                  closest.w == width && closest.h == height &&
                  SDL_SetWindowDisplayMode(sdl, &closest) == 0 &&
                  SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0;
    }
    if (!changed && SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayOf(sdl), &bounds) == 0)
        HostPlaceWithoutWindowManager(sdl, bounds.x, bounds.y, bounds.w, bounds.h);
    if (modeChanged)
        *modeChanged = changed;
    window->m_scaledWidth = changed ? 0 : width;
    window->m_scaledHeight = changed ? 0 : height;
    WinNoteSize(window, WinDelivery::Post, false);
    return true;
}

void HostLeaveFullScreen(HWND window)
{
    SDL_Window *sdl = HostSdlWindow(window);
    if (!sdl || !(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN))
        return;
    window->m_scaledWidth = 0;
    window->m_scaledHeight = 0;
    SDL_SetWindowFullscreen(sdl, 0);
    RECT client{};
    if (HostClientScreenRect(window, &client))
        HostPlaceWithoutWindowManager(sdl, client.left, client.top, client.right - client.left,
                                      client.bottom - client.top);
}

bool HostClientScreenRect(HWND window, RECT *rect)
{
    SDL_Window *sdl = HostSdlWindow(window);
    if (!sdl || !rect)
        return false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    *rect = {x, y, x + w, y + h};
    return true;
}

void HostDrawableSize(HWND window, int *width, int *height)
{
    int w = 0;
    int h = 0;
    if (SDL_Window *sdl = HostSdlWindow(window))
        SDL_GL_GetDrawableSize(sdl, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}
