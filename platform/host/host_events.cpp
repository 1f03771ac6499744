// SDL's events in the window part's terms.
#include "host_internal.h"
#include "platform/host/host.h"

#include <algorithm>
#include <vector>

namespace {

void Address(HostEvent *event, Uint32 windowId)
{
    event->windowless = windowId == 0;
    event->window = windowId ? HostWindowWithId(windowId) : nullptr;
}

// The windows that the pointer has moved in since it entered them. The first motion in a window
// comes from its arrival (a new or full-screen window appearing under it), and the first motion
// at a warp's point from the warp: SDL gives both a relative part measured from wherever the
// pointer was last seen, which is not a movement of the mouse.
std::vector<Uint32> g_movedIn;
bool g_warpPending = false;
int g_warpX = 0;
int g_warpY = 0;

bool Arrival(const SDL_MouseMotionEvent &e)
{
    bool arrival = false;
    if (std::find(g_movedIn.begin(), g_movedIn.end(), e.windowID) == g_movedIn.end()) {
        g_movedIn.push_back(e.windowID);
        arrival = true;
    }
    if (g_warpPending) {
        int left = 0;
        int top = 0;
        if (SDL_Window *window = SDL_GetWindowFromID(e.windowID))
            SDL_GetWindowPosition(window, &left, &top);
        if (left + e.x == g_warpX && top + e.y == g_warpY) {
            g_warpPending = false;
            arrival = true;
        }
    }
    return arrival;
}

void Modifiers(HostEvent *event)
{
    const SDL_Keymod mod = SDL_GetModState();
    event->shift = (mod & KMOD_SHIFT) != 0;
    event->control = (mod & KMOD_CTRL) != 0;
}

bool WindowEvent(const SDL_WindowEvent &e, HostEvent *event)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
        g_movedIn.erase(std::remove(g_movedIn.begin(), g_movedIn.end(), e.windowID),
                        g_movedIn.end());
        return false;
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
    Address(event, e.windowID);
    return event->window != nullptr;
}

bool Translate(const SDL_Event &e, HostEvent *event)
{
    *event = HostEvent{};
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event->kind = HostEventKind::Key;
        Address(event, e.key.windowID);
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
        Address(event, e.button.windowID);
        event->down = e.type == SDL_MOUSEBUTTONDOWN;
        event->x = e.button.x;
        event->y = e.button.y;
        Modifiers(event);
        return true;
    case SDL_MOUSEMOTION:
        event->kind = HostEventKind::Motion;
        Address(event, e.motion.windowID);
        event->x = e.motion.x;
        event->y = e.motion.y;
        if (!Arrival(e.motion)) {
            event->dx = e.motion.xrel;
            event->dy = e.motion.yrel;
        }
        Modifiers(event);
        return true;
    case SDL_WINDOWEVENT:
        return WindowEvent(e.window, event);
    case SDL_QUIT:
        event->kind = HostEventKind::Quit;
        event->windowless = true;
        return true;
    }
    return false;
}

} // namespace

bool HostNextEvent(HostEvent *event)
{
    if (!HostVideoStarted())
        return false;
    if (HostTakeQueued(event))
        return true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (!Translate(e, event))
            continue;
        if (event->kind == HostEventKind::FocusLost) {
            HostQueueReleases(event->window);
            HostQueueEvent(*event);
            HostTakeQueued(event);
        }
        return true;
    }
    return false;
}

void HostNoteWarp(int x, int y)
{
    g_warpPending = true;
    g_warpX = x;
    g_warpY = y;
}

void HostKeyModifiers(bool *shift, bool *capsLock)
{
    const SDL_Keymod mod = SDL_GetModState();
    *shift = (mod & KMOD_SHIFT) != 0;
    *capsLock = (mod & KMOD_CAPS) != 0;
}
