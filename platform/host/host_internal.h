// What the host's files share, and what tests reach of it: the SDL window behind a host window.
#pragma once

#include <SDL.h>

#include <cstdint>

struct HostWindow {
    SDL_Window *m_sdl;
    std::uint32_t m_id;
};

SDL_Window *HostSdlWindow(HostWindow *window);  // none for none
HostWindow *HostWindowWithId(std::uint32_t id); // none for a window not ours

// An SDL event in the window part's terms; false for one the window part does not hear of.
struct HostEvent;
bool HostTranslateEvent(const SDL_Event &e, HostEvent *event);

// The virtual-key code for an SDL key (keycode first, the US-layout scancode where the layout's
// keycode has none), or 0.
int HostVirtualKey(int keycode, int scancode);

// Gives the window's X11 WM_CLASS the window class's name (nothing elsewhere).
void HostNameWindowClass(SDL_Window *window, const char *className);
// Moves the X window to these screen pixels when no window manager would act on SDL's requests.
void HostPlaceWithoutWindowManager(SDL_Window *window, int left, int top, int width, int height);
