// SDL's events turned into posted window messages.
#include "host_internal.h"
#include "win_internal.h"

#include <SDL.h>

namespace {

constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr LPARAM kWasDown = LPARAM(1) << 30;
constexpr LPARAM kReleasing = LPARAM(1) << 31;
constexpr WPARAM kMkLeft = 0x0001;
constexpr WPARAM kMkRight = 0x0002;
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr WPARAM kMkMiddle = 0x0010;

WPARAM g_buttons = 0;

// Events without a window of ours (pushed ones, SDL_QUIT) go to the window with the focus.
HWND Target(Uint32 windowId)
{
    if (windowId)
        return WinFromSdlId(windowId);
    return WinFocusWindow() ? WinFocusWindow() : WinNewestWindow();
}

void Key(const SDL_KeyboardEvent &e)
{
    HWND window = Target(e.windowID);
    int vk = HostVirtualKey(e.keysym.sym, e.keysym.scancode);
    if (!window || !vk)
        return;
    bool down = e.type == SDL_KEYDOWN;
    bool alt = (e.keysym.mod & KMOD_ALT) != 0;
    bool system = alt || vk == VK_MENU || vk == VK_F10;
    LPARAM lParam = 1;
    if (alt)
        lParam |= kAltContext;
    if (!down)
        lParam |= kWasDown | kReleasing;
    else if (e.repeat)
        lParam |= kWasDown;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    WinPost(window, message, static_cast<WPARAM>(vk), lParam);
}

WPARAM MouseFlags()
{
    SDL_Keymod mod = SDL_GetModState();
    return g_buttons | ((mod & KMOD_SHIFT) ? kMkShift : 0) | ((mod & KMOD_CTRL) ? kMkControl : 0);
}

void Button(const SDL_MouseButtonEvent &e)
{
    HWND window = Target(e.windowID);
    if (!window)
        return;
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message = 0;
    WPARAM flag = 0;
    switch (e.button) {
    case SDL_BUTTON_LEFT:
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        flag = kMkLeft;
        break;
    case SDL_BUTTON_RIGHT:
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        flag = kMkRight;
        break;
    case SDL_BUTTON_MIDDLE:
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        flag = kMkMiddle;
        break;
    default:
        return;
    }
    g_buttons = down ? (g_buttons | flag) : (g_buttons & ~flag);
    WinPost(window, message, MouseFlags(), MAKELPARAM(e.x, e.y));
}

void Motion(const SDL_MouseMotionEvent &e)
{
    WinCursorAddMotion(e.xrel, e.yrel);
    HWND window = Target(e.windowID);
    if (window)
        WinPost(window, WM_MOUSEMOVE, MouseFlags(), MAKELPARAM(e.x, e.y));
}

void WindowEvent(const SDL_WindowEvent &e)
{
    HWND window = WinFromSdlId(e.windowID);
    if (!window)
        return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        WinPost(window, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        WinNoteMinimized(window, true, WinDelivery::Post);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        WinNoteMinimized(window, false, WinDelivery::Post);
        WinNoteSize(window, WinDelivery::Post, false);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        WinNoteSize(window, WinDelivery::Post, false);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        WinNoteFocus(window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        WinNoteFocus(window, false);
        break;
    }
}

void Translate(const SDL_Event &e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        Key(e.key);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        Button(e.button);
        break;
    case SDL_MOUSEMOTION:
        Motion(e.motion);
        break;
    case SDL_WINDOWEVENT:
        WindowEvent(e.window);
        break;
    case SDL_QUIT: // Ctrl+C or SIGTERM: as if the window were closed
        if (HWND window = Target(0))
            WinPost(window, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
        break;
    }
}

} // namespace

void HostPumpEvents()
{
    if (!HostVideoStarted())
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        Translate(e);
}
