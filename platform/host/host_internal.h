// What the window part uses of the host beyond host.h.
#pragma once

#include "win32.h"

bool HostVideoStarted(); // video is up; never starts it

// Turns every pending SDL event into posted messages.
void HostPumpEvents();

// The virtual-key code for an SDL key (keycode first, the US-layout scancode where the layout's
// keycode has none), or 0.
int HostVirtualKey(int keycode, int scancode);

struct SDL_Window;
// Gives the window's X11 WM_CLASS the window class's name (nothing elsewhere).
void HostNameWindowClass(SDL_Window *window, const char *className);
// Moves the X window to these screen pixels when no window manager would act on SDL's requests.
void HostPlaceWithoutWindowManager(SDL_Window *window, int left, int top, int width, int height);

// The bounds of every display together, in screen pixels.
bool HostScreenBounds(RECT *bounds);
