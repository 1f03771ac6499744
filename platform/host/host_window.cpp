// SPDX-License-Identifier: MIT
// Windows, message boxes, the cursor and the screen saver, on SDL.
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr Uint64 kReleaseWait = 500; // ms; a tap of a key is shorter

std::vector<HostWindow *> &Windows()
{
    static std::vector<HostWindow *> windows;
    return windows;
}

Uint32 IconFlag(HostMessageIcon icon)
{
    switch (icon) {
    case HostMessageIcon::Error:
        return SDL_MESSAGEBOX_ERROR;
    case HostMessageIcon::Warning:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

SDL_bool Sdl(bool value)
{
    return value ? SDL_TRUE : SDL_FALSE;
}

bool OnWayland()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "wayland") == 0;
}

bool AnyKeyDown()
{
    int count = 0;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    return std::any_of(state, state + count, [](Uint8 down) { return down != 0; });
}

// On Wayland SDL repeats a held key itself and stops only when the compositor releases the key or
// takes the keyboard from the window. A destroyed surface hears neither (the release of a key
// tapped during a rebuild reaches no window), so SDL would repeat the key for ever. So the window
// is hidden first (a compositor may then take the keyboard from a surface that still exists; sway
// 1.7 does not) and its end waits for the release of the keys, for the length of a tap at most;
// keys held longer are cut off.
void LetGoOfTheKeyboard(SDL_Window *window)
{
    if (!OnWayland() || SDL_GetKeyboardFocus() != window || !AnyKeyDown())
        return;
    SDL_HideWindow(window);
    const Uint64 deadline = SDL_GetTicks64() + kReleaseWait;
    while (SDL_GetKeyboardFocus() == window && AnyKeyDown() && SDL_GetTicks64() < deadline) {
        SDL_PumpEvents();
        SDL_Delay(1);
    }
    if (SDL_GetKeyboardFocus() == window)
        HostCutKeys();
}

} // namespace

const char *HostError()
{
    return SDL_GetError();
}

SDL_Window *HostSdlWindow(HostWindow *window)
{
    return window ? window->m_sdl : nullptr;
}

HostWindow *HostWindowWithId(std::uint32_t id)
{
    for (HostWindow *window : Windows())
        if (window->m_id == id)
            return window;
    return nullptr;
}

HostWindow *HostCreateWindow(const HostWindowRequest &request)
{
    // On a Wayland output at scale 2 the drawable then has the output's pixels, twice the
    // window's size; X11 has no such scale (a large Xft.dpi changes nothing here).
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (request.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!request.bordered)
        flags |= SDL_WINDOW_BORDERLESS;
    const int left = request.placed ? request.left : int(SDL_WINDOWPOS_UNDEFINED);
    const int top = request.placed ? request.top : int(SDL_WINDOWPOS_UNDEFINED);
    SDL_Window *sdl = SDL_CreateWindow(request.title ? request.title : "", left, top, request.width,
                                       request.height, flags);
    if (!sdl)
        return nullptr;
    HostNameWindowClass(sdl, request.className ? request.className : "");
    HostWindow *window = new HostWindow{sdl, SDL_GetWindowID(sdl)};
    if (request.placed) {
        window->m_askedLeft = request.left;
        window->m_askedTop = request.top;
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
    HostForgetWindowEvents(window);
    LetGoOfTheKeyboard(window->m_sdl);
    SDL_DestroyWindow(window->m_sdl);
    HostDisarmDesktopMode(window->m_sdl);
    delete window;
}

void HostSetWindowShown(HostWindow *window, bool shown)
{
    if (shown)
        SDL_ShowWindow(window->m_sdl);
    else
        SDL_HideWindow(window->m_sdl);
}

void HostSetWindowBordered(HostWindow *window, bool bordered)
{
    SDL_SetWindowBordered(window->m_sdl, Sdl(bordered));
}

void HostSetWindowResizable(HostWindow *window, bool resizable)
{
    SDL_SetWindowResizable(window->m_sdl, Sdl(resizable));
}

void HostSetWindowOnTop(HostWindow *window, bool onTop)
{
    SDL_SetWindowAlwaysOnTop(window->m_sdl, Sdl(onTop));
}

void HostRaiseWindow(HostWindow *window)
{
    if (!HostActivateWithWindowManager(window->m_sdl))
        SDL_RaiseWindow(window->m_sdl);
}

void HostFocusWindow(HostWindow *window)
{
    if (!HostActivateWithWindowManager(window->m_sdl))
        SDL_SetWindowInputFocus(window->m_sdl);
}

void HostWindowSize(HostWindow *window, int *width, int *height)
{
    SDL_GetWindowSize(window->m_sdl, width, height);
}

void HostSetWindowSize(HostWindow *window, int width, int height)
{
    SDL_SetWindowSize(window->m_sdl, width, height);
}

void HostSetWindowPosition(HostWindow *window, int left, int top)
{
    window->m_askedLeft = left;
    window->m_askedTop = top;
    SDL_SetWindowPosition(window->m_sdl, left, top);
}

void HostMinimizeWindow(HostWindow *window)
{
    SDL_MinimizeWindow(window->m_sdl);
}

void HostMaximizeWindow(HostWindow *window)
{
    SDL_MaximizeWindow(window->m_sdl);
}

void HostRestoreWindow(HostWindow *window)
{
    SDL_RestoreWindow(window->m_sdl);
}

bool HostWindowMaximized(HostWindow *window)
{
    return (SDL_GetWindowFlags(window->m_sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}

void HostSetWindowLargest(HostWindow *window, int width, int height)
{
    SDL_SetWindowMaximumSize(window->m_sdl, width, height);
}

void HostReadWindowSystem()
{
    SDL_PumpEvents();
}

void HostSetWindowIcon(HostWindow *window, const std::uint32_t *argb, int size)
{
    // SDL only reads the pixels, while the surface lives.
    SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t *>(argb), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(window->m_sdl, surface);
    SDL_FreeSurface(surface);
}

bool HostClientScreenRect(HostWindow *window, RECT *rect)
{
    if (!window || !rect)
        return false;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    if (OnWayland() && !(SDL_GetWindowFlags(window->m_sdl) & SDL_WINDOW_FULLSCREEN)) {
        x = window->m_askedLeft;
        y = window->m_askedTop;
    } else {
        SDL_GetWindowPosition(window->m_sdl, &x, &y);
    }
    SDL_GetWindowSize(window->m_sdl, &w, &h);
    *rect = {x, y, x + w, y + h};
    return true;
}

void HostDrawableSize(HostWindow *window, int *width, int *height)
{
    int w = 0;
    int h = 0;
    if (window)
        SDL_GL_GetDrawableSize(window->m_sdl, &w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

float HostPixelScale(HostWindow *window)
{
    int width = 0, height = 0, drawableWidth = 0, drawableHeight = 0;
    if (!window)
        return 1.0f;
    SDL_GetWindowSize(window->m_sdl, &width, &height);
    SDL_GL_GetDrawableSize(window->m_sdl, &drawableWidth, &drawableHeight);
    if (width <= 0 || drawableWidth <= 0)
        return 1.0f;
    return static_cast<float>(drawableWidth) / static_cast<float>(width);
}

// The desktop and the window's place are in the same units as the window's size.
float HostScreenScale(HostWindow *window)
{
    return HostPixelScale(window);
}

bool HostMessageBox(HostWindow *owner, const char *title, const char *text, HostMessageIcon icon,
                    const HostMessageButton *buttons, int count, int closedAnswer, int *answer)
{
    // SDL would still try its dialog programs, and zenity that finds no display to open ends as
    // if its box had been closed: an answer nobody gave.
    if (HostVideoOffscreen()) {
        SDL_SetError("the offscreen video driver shows no dialogs");
        return false;
    }
    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    for (int i = 0; i < count; ++i) {
        Uint32 flags = 0;
        if (buttons[i].returnKey)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].escapeKey)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        sdlButtons.push_back({flags, buttons[i].id, buttons[i].label});
    }
    SDL_MessageBoxData data{};
    data.flags = IconFlag(icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = HostSdlWindow(owner);
    data.title = title;
    data.message = text;
    data.numbuttons = count;
    data.buttons = sdlButtons.data();
    int pressed = -1;
    HostMessageBoxBegins();
    const int shown = SDL_ShowMessageBox(&data, &pressed);
    HostMessageBoxEnds();
    if (shown != 0)
        return false;
    *answer = pressed < 0 ? closedAnswer : pressed;
    return true;
}

void HostShowCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void HostSetRelativeMouse(bool relative)
{
    HostNoteRelativeMouse(relative);
    SDL_SetRelativeMouseMode(Sdl(relative));
}

void HostWarpMouse(int x, int y)
{
    SDL_WarpMouseGlobal(x, y);
}

void HostGlobalMouse(int *x, int *y)
{
    SDL_GetGlobalMouseState(x, y);
}

void HostAllowScreenSaver(bool allowed)
{
    if (!HostVideoStarted())
        return;
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}
