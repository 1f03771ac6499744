// SPDX-License-Identifier: MIT
// Display modes and full screen. Where a hook gives the desktop, the desktop is the hook's and
// the real display mode is never changed.
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"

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
    if (!HookDesktopMode(&w, &h, &bits) && HostVideoAvailable() &&
        SDL_GetDesktopDisplayMode(0, &mode) == 0) {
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
    int w = 0;
    int h = 0;
    int bits = 0;
    if (HookDesktopMode(&w, &h, &bits)) {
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

namespace {

// Full screen where no window manager runs: the window covers the display itself, at once.
bool CoverDisplay(HostWindow *window, SDL_Window *sdl)
{
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayOf(sdl), &bounds) != 0)
        return false;
    if (!window->m_coversDisplay) {
        SDL_GetWindowPosition(sdl, &window->m_windowedLeft, &window->m_windowedTop);
        SDL_GetWindowSize(sdl, &window->m_windowedWidth, &window->m_windowedHeight);
    }
    window->m_coversDisplay = true;
    HostPlaceWithoutWindowManager(sdl, bounds.x, bounds.y, bounds.w, bounds.h);
    SDL_RaiseWindow(sdl);
    return true;
}

} // namespace

bool HostEnterFullScreen(HostWindow *window, int width, int height, int refreshRate,
                         bool *modeChanged)
{
    SDL_Window *sdl = HostSdlWindow(window);
    if (modeChanged)
        *modeChanged = false;
    if (!sdl || width <= 0 || height <= 0)
        return false;
    bool changed = false;
    int hookedWidth = 0;
    int hookedHeight = 0;
    int hookedBits = 0;
    const bool hooked = HookDesktopMode(&hookedWidth, &hookedHeight, &hookedBits);
    if (!hooked && HostWithoutWindowManager(sdl)) {
        // The desktop already at the asked size is that mode; another mode would need SDL.
        SDL_DisplayMode desktop;
        const bool sameMode = SDL_GetDesktopDisplayMode(DisplayOf(sdl), &desktop) == 0 &&
                              desktop.w == width && desktop.h == height;
        SDL_DisplayMode wanted = {0, width, height, refreshRate, nullptr};
        SDL_DisplayMode closest;
        const bool otherMode = !sameMode &&
                               SDL_GetClosestDisplayMode(DisplayOf(sdl), &wanted, &closest) &&
                               closest.w == width && closest.h == height;
        if (!otherMode) {
            if (!CoverDisplay(window, sdl))
                return false;
            if (modeChanged)
                *modeChanged = sameMode;
            return true;
        }
    }
    if (!hooked) {
        SDL_DisplayMode wanted = {0, width, height, refreshRate, nullptr};
        SDL_DisplayMode closest;
        changed = SDL_GetClosestDisplayMode(DisplayOf(sdl), &wanted, &closest) &&
                  closest.w == width && closest.h == height;
        if (changed)
            HostArmDesktopMode(sdl);
        changed = changed && SDL_SetWindowDisplayMode(sdl, &closest) == 0 &&
                  SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0;
        if (!changed)
            HostDisarmDesktopMode(sdl);
    }
    if (!changed && SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        return false;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(DisplayOf(sdl), &bounds) == 0)
        HostPlaceWithoutWindowManager(sdl, bounds.x, bounds.y, bounds.w, bounds.h);
    if (modeChanged)
        *modeChanged = changed;
    return true;
}

bool HostWindowFullScreen(HostWindow *window)
{
    SDL_Window *sdl = HostSdlWindow(window);
    return sdl && (window->m_coversDisplay || (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN));
}

void HostLeaveFullScreen(HostWindow *window)
{
    if (!HostWindowFullScreen(window))
        return;
    SDL_Window *sdl = HostSdlWindow(window);
    if (window->m_coversDisplay) {
        window->m_coversDisplay = false;
        HostPlaceWithoutWindowManager(sdl, window->m_windowedLeft, window->m_windowedTop,
                                      window->m_windowedWidth, window->m_windowedHeight);
        return;
    }
    SDL_SetWindowFullscreen(sdl, 0);
    HostDisarmDesktopMode(sdl);
    RECT client{};
    if (HostClientScreenRect(window, &client))
        HostPlaceWithoutWindowManager(sdl, client.left, client.top, client.right - client.left,
                                      client.bottom - client.top);
}
