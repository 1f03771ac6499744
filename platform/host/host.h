// The host: the one part of the platform that speaks SDL2. The window and device parts reach
// SDL only through these calls.
#pragma once

#include "win32.h"

struct SDL_Window;

// Starts SDL's video on first use. False when no real display can be reached (Debian's SDL then
// falls back to its offscreen driver, which counts only when SDL_VIDEODRIVER asks for it).
bool HostVideoAvailable();
const char *HostVideoProblem(); // why HostVideoAvailable() is false, for messages
void HostShutdown();
// Video runs on SDL's offscreen driver: windows there are surfaces that nothing shows or waits on.
bool HostVideoOffscreen();

// GL contexts outlive devices: F4 rebuilds the device, and making a context anew costs the
// driver a few milliseconds at every rebuild. HostTakeGlContext makes a parked context current
// on window, or creates one there (null, with SDL's error, if it cannot); HostParkGlContext takes
// one back once its device has deleted its objects. HostShutdown deletes what is parked.
void *HostTakeGlContext(SDL_Window *window);
void HostParkGlContext(void *context);

// The SDL window behind a window handle, or none.
SDL_Window *HostSdlWindow(HWND window);

// The desktop's display mode: size, bits per pixel (16, 24 or 32) and refresh rate (0: unknown).
void HostDesktopMode(int *width, int *height, int *bitsPerPixel, int *refreshRate);

// Full screen at width x height. Sets the display mode where the display lets the program do so
// (*modeChanged true); otherwise covers the desktop with a borderless window (*modeChanged
// false). False when neither works.
bool HostEnterFullScreen(HWND window, int width, int height, int refreshRate, bool *modeChanged);
void HostLeaveFullScreen(HWND window);

// The client area in screen pixels (left, top, right, bottom) and the drawable size in pixels.
bool HostClientScreenRect(HWND window, RECT *rect);
void HostDrawableSize(HWND window, int *width, int *height);
