// SPDX-License-Identifier: MIT
// SDL's events in the window part's terms, for both hosts; each polls them its own way.
#include "platform/host_sdl/host_sdl.h"

namespace {

void Address(HostEvent *event, HostWindowLookup windowWithId, Uint32 windowId)
{
    event->windowless = windowId == 0;
    event->window = windowId ? windowWithId(windowId) : nullptr;
}

// Relative motion counts from the moment the host switched it on: a motion made before then (a
// warp, or a window appearing under the pointer, while the cursor was shown) is no movement of
// the mouse. Nor is the pointer's arrival in a window: SDL measures the relative part of a
// reported place from the last place it knew, in whatever window that was (none: 0, 0), and on
// Wayland a new window's first report is such a place. Nor is the first place reported after a
// window was moved or resized on Wayland: a compositor places such a window anew (sway centres a
// floating window it resizes, and a new one once shown), a still pointer then lies elsewhere in
// it, and SDL on Wayland reports that as motion even in relative mode. Mouse look would jump by
// each. On X11 relative motion is the device's own, and a window manager moves every new window
// as it frames it: there the first motion after that is the user's.
bool g_relative = false;
Uint32 g_relativeSince = 0;
Uint32 g_lastWindow = 0;
int g_lastX = 0;
int g_lastY = 0;
Uint32 g_placedWindow = 0; // moved or resized since the last motion reported in it

bool OnWayland()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcmp(driver, "wayland") == 0;
}

bool Moved(const SDL_MouseMotionEvent &e)
{
    const bool arrival =
        e.windowID != g_lastWindow && e.x - e.xrel == g_lastX && e.y - e.yrel == g_lastY;
    const bool placed = e.windowID == g_placedWindow && OnWayland();
    if (placed)
        g_placedWindow = 0;
    g_lastWindow = e.windowID;
    g_lastX = e.x;
    g_lastY = e.y;
    return !arrival && !placed && (!g_relative || SDL_TICKS_PASSED(e.timestamp, g_relativeSince));
}

void Modifiers(HostEvent *event)
{
    const SDL_Keymod mod = SDL_GetModState();
    event->shift = (mod & KMOD_SHIFT) != 0;
    event->control = (mod & KMOD_CTRL) != 0;
}

bool WindowEvent(const SDL_WindowEvent &e, HostWindowLookup windowWithId, HostEvent *event)
{
    if (e.event == SDL_WINDOWEVENT_MOVED || e.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        g_placedWindow = e.windowID;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        event->kind = HostEventKind::Close;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        event->kind = HostEventKind::Minimized;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        event->kind = HostEventKind::Restored;
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        event->kind = HostEventKind::Resized;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        event->kind = HostEventKind::FocusGained;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        event->kind = HostEventKind::FocusLost;
        break;
    default:
        return false;
    }
    Address(event, windowWithId, e.windowID);
    return event->window != nullptr;
}

} // namespace

bool HostTranslateEvent(const SDL_Event &e, HostWindowLookup windowWithId, HostEvent *event)
{
    *event = HostEvent{};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event->kind = HostEventKind::Key;
        Address(event, windowWithId, e.key.windowID);
        event->virtualKey = HostVirtualKey(e.key.keysym.sym, e.key.keysym.scancode);
        event->down = e.type == SDL_KEYDOWN;
        event->repeat = e.key.repeat != 0;
        event->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        return HostNoteKey(e.key.keysym.scancode, *event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        switch (e.button.button) {
        case SDL_BUTTON_LEFT:
            event->button = HostButton::Left;
            break;
        case SDL_BUTTON_RIGHT:
            event->button = HostButton::Right;
            break;
        case SDL_BUTTON_MIDDLE:
            event->button = HostButton::Middle;
            break;
        default:
            return false;
        }
        event->kind = HostEventKind::Button;
        Address(event, windowWithId, e.button.windowID);
        event->down = e.type == SDL_MOUSEBUTTONDOWN;
        event->x = e.button.x;
        event->y = e.button.y;
        Modifiers(event);
        return true;
    case SDL_MOUSEMOTION:
        event->kind = HostEventKind::Motion;
        Address(event, windowWithId, e.motion.windowID);
        event->x = e.motion.x;
        event->y = e.motion.y;
        if (Moved(e.motion)) {
            event->dx = e.motion.xrel;
            event->dy = e.motion.yrel;
        }
        Modifiers(event);
        return true;
    case SDL_WINDOWEVENT:
        return WindowEvent(e.window, windowWithId, event);
    case SDL_QUIT:
        event->kind = HostEventKind::Quit;
        event->windowless = true;
        return true;
    }
    return false;
}

void HostSdlQuit()
{
    SDL_Quit();
    g_relative = false;
    g_relativeSince = 0;
    g_lastWindow = 0;
    g_lastX = 0;
    g_lastY = 0;
    g_placedWindow = 0;
    HostForgetKeys();
}

void HostNoteRelativeMouse(bool relative)
{
    if (relative && !g_relative)
        g_relativeSince = SDL_GetTicks();
    g_relative = relative;
}

void HostKeyModifiers(bool *shift, bool *capsLock)
{
    const SDL_Keymod mod = SDL_GetModState();
    *shift = (mod & KMOD_SHIFT) != 0;
    *capsLock = (mod & KMOD_CAPS) != 0;
}
