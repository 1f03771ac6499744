// What the host's files share, and what tests reach of it: the SDL window behind a host window.
#pragma once

#include <SDL.h>

#include <cstdint>

struct HostWindow {
    SDL_Window *m_sdl;
    std::uint32_t m_id;
    // Where the window part last placed the client area: a Wayland window cannot learn where the
    // compositor put it, and counts as being there.
    int m_askedLeft = 0;
    int m_askedTop = 0;
};

SDL_Window *HostSdlWindow(HostWindow *window);  // none for none
HostWindow *HostWindowWithId(std::uint32_t id); // none for a window not ours

// The virtual-key code for an SDL key (keycode first, the US-layout scancode where the layout's
// keycode has none), or 0.
int HostVirtualKey(int keycode, int scancode);

// Gives the window's X11 WM_CLASS the window class's name (nothing elsewhere).
void HostNameWindowClass(SDL_Window *window, const char *className);
// Moves the X window to these screen pixels when no window manager would act on SDL's requests.
void HostPlaceWithoutWindowManager(SDL_Window *window, int left, int top, int width, int height);

// Held keys (host_keys.cpp). HostNoteKey: whether a key event goes on to the window part (a
// repeat of a key that has counted as released does not). HostQueueReleases: key-ups for the
// window's held keys, handed out before any further SDL event. HostForgetWindowEvents: a window
// goes away; nothing queued may name it after that.
struct HostEvent;
bool HostNoteKey(int scancode, const HostEvent &event);
void HostQueueReleases(HostWindow *window);
void HostQueueEvent(const HostEvent &event);
bool HostTakeQueued(HostEvent *event);
void HostForgetWindowEvents(HostWindow *window);
// On Wayland, keys still down as their window goes: SDL goes on repeating them, and after its
// reset of the keyboard a repeat looks like a new press in the next window. Their key-downs are
// dropped until a window of ours sees them released.
void HostCutKeys();

// Relative mouse motion is asked for from now on, or no more.
void HostNoteRelativeMouse(bool relative);
