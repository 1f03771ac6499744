// SPDX-License-Identifier: MIT
// The host: the window system as the window part and the device part reach it, only through
// these calls, on the host's own window and context records; the host knows nothing of window
// handles or messages. Three hosts define them (all but the signals, which are the desktop's
// alone), and a build takes one for its program (platform/layers.txt): the desktop's (this folder:
// SDL2 on X11 or Wayland, GLX, display modes, signals) and the page's (platform/host_web/), with
// what both share of SDL in platform/host_sdl/; the null host's (platform/host_null/: no window
// system, EGL) runs the tests, and its files say call by call what a new host must do.
#pragma once

#include "platform/win32.h"

#include <cstdint>

struct HostWindow;
struct HostGlContext;

// Video
// Starts SDL's video on first use. False when no real display can be reached (Debian's SDL then
// falls back to its offscreen driver, which counts only when SDL_VIDEODRIVER asks for it).
bool HostVideoAvailable();
const char *HostVideoProblem(); // why HostVideoAvailable() is false, for messages
bool HostVideoStarted();        // video is up; never starts it
// Windows are surfaces that nothing shows or waits on: SDL's offscreen driver, the null host.
bool HostVideoOffscreen();
// Deletes the parked GL context and ends video; every window must be destroyed first.
void HostShutdown();
// What the last failed host call said went wrong.
const char *HostError();

// Windows. A window is the client area; frames are the window part's arithmetic.
struct HostWindowRequest {
    const char *title;
    const char *className; // the X11 WM_CLASS
    bool placed;           // false: wherever the window system likes
    int left, top;         // screen pixels of the client area, when placed
    int width, height;
    bool resizable;
    bool bordered;
};
// A hidden window for OpenGL, or null (HostError() says why).
HostWindow *HostCreateWindow(const HostWindowRequest &request);
void HostDestroyWindow(HostWindow *window);
void HostSetWindowShown(HostWindow *window, bool shown);
void HostSetWindowBordered(HostWindow *window, bool bordered);
void HostSetWindowResizable(HostWindow *window, bool resizable);
void HostSetWindowOnTop(HostWindow *window, bool onTop);
void HostRaiseWindow(HostWindow *window);
void HostFocusWindow(HostWindow *window); // input focus; the window must be shown
void HostWindowSize(HostWindow *window, int *width, int *height);
void HostSetWindowSize(HostWindow *window, int width, int height);
void HostSetWindowPosition(HostWindow *window, int left, int top);
void HostMinimizeWindow(HostWindow *window);
void HostMaximizeWindow(HostWindow *window);
void HostRestoreWindow(HostWindow *window);
bool HostWindowMaximized(HostWindow *window);
// The window system is asked to keep the window within this size (it may impose a larger one).
void HostSetWindowLargest(HostWindow *window, int width, int height);
// Reads what the window system has sent so far (a new size among it) without taking any event.
void HostReadWindowSystem();
// A size x size picture, 32-bit ARGB, top row first.
void HostSetWindowIcon(HostWindow *window, const std::uint32_t *argb, int size);
// The client area in screen pixels (left, top, right, bottom) and the drawable size in pixels.
bool HostClientScreenRect(HostWindow *window, RECT *rect);
void HostDrawableSize(HostWindow *window, int *width, int *height);
// The screen's pixels per pixel of the window's size where the window is shown: 1 but on a
// high-DPI screen (a Wayland output's buffer scale, the page's devicePixelRatio), where the
// drawable is that much larger than the window. The window part and the system see window pixels
// only; the device draws at the screen's.
float HostPixelScale(HostWindow *window);
// The screen's pixels per pixel of the desktop's size and of the window's place on it (the
// devicePixelRatio in a page, where the canvas may be shown smaller than its window size).
float HostScreenScale(HostWindow *window);

// Displays
// The desktop's display mode: size, bits per pixel (16, 24 or 32) and refresh rate (0: unknown).
void HostDesktopMode(int *width, int *height, int *bitsPerPixel, int *refreshRate);
// The bounds of every display together, in screen pixels.
bool HostScreenBounds(RECT *bounds);
// Full screen at width x height. Sets the display mode where the display lets the program do so
// (*modeChanged true); otherwise covers the desktop with a borderless window (*modeChanged
// false). False when neither works.
bool HostEnterFullScreen(HostWindow *window, int width, int height, int refreshRate,
                         bool *modeChanged);
bool HostWindowFullScreen(HostWindow *window);
void HostLeaveFullScreen(HostWindow *window);

// Signals, the desktop host's alone (the page's has none to catch, and its entry calls none of
// these). HostCatchSignals, once at start, installs the program's handlers where a signal would
// otherwise end the program (an ignored one stays ignored). SIGHUP, SIGINT and SIGTERM then
// come as a Quit event (at once, if a message box is open: the box goes and the program ends);
// after its ordinary end the program calls HostEndBySignal, which ends it by the same signal.
// Every other such signal puts the desktop's display mode back and ends the program at once.
void HostCatchSignals();
int HostEndingSignal(); // SIGHUP, SIGINT or SIGTERM received, or 0
void HostEndBySignal(); // returns only when no signal asked the program to end

// Events, one at a time, already in the window part's terms.
enum class HostEventKind {
    Key,
    Button,
    Motion,
    Close,
    Minimized,
    Restored,
    Resized, // also maximised
    FocusGained,
    FocusLost,
    Quit, // SIGHUP, SIGINT (Ctrl+C) or SIGTERM
};
enum class HostButton { Left, Right, Middle };
struct HostEvent {
    HostEventKind kind;
    HostWindow *window;  // null for a window not ours
    bool windowless;     // the event named no window at all (pushed events, Quit)
    int virtualKey;      // Key: the virtual-key code, 0 for a key without one
    bool down;           // Key, Button
    bool repeat;         // Key
    bool alt;            // Key
    HostButton button;   // Button
    int x, y;            // Button, Motion: client pixels
    int dx, dy;          // Motion
    bool shift, control; // Button, Motion: modifiers held
};
// A key that is down when its window loses the keyboard comes up there first: the key-ups come
// before the FocusLost event, and repeats of the key come no more.
bool HostNextEvent(HostEvent *event);
// The key-ups of the keys held in a window that is about to go, which then count as released;
// at most capacity of them, their number returned.
int HostReleaseHeldKeys(HostWindow *window, HostEvent *events, int capacity);
void HostKeyModifiers(bool *shift, bool *capsLock);

// Message boxes: the id of the button pressed, closedAnswer when the dialog was closed without
// one; false when no dialog could be shown.
enum class HostMessageIcon { Error, Warning, Information };
struct HostMessageButton {
    int id;
    const char *label;
    bool returnKey; // the button Return presses
    bool escapeKey; // the button Escape presses
};
bool HostMessageBox(HostWindow *owner, const char *title, const char *text, HostMessageIcon icon,
                    const HostMessageButton *buttons, int count, int closedAnswer, int *answer);

// Cursor and relative mouse
void HostShowCursor(bool shown);
void HostSetRelativeMouse(bool relative);
void HostWarpMouse(int x, int y);
void HostGlobalMouse(int *x, int *y);

// Screen saver and clocks
void HostAllowScreenSaver(bool allowed);
std::uint64_t HostMilliseconds();
std::uint64_t HostPerformanceCounter();
std::uint64_t HostPerformanceFrequency();

// GL contexts are OpenGL 3.3 core or OpenGL ES 3.0, as QUORVANE_GL asks when video starts: "gl"
// or "es" that one alone; unset, empty or "auto" 3.3 where the driver makes it, else ES 3.0; any
// other value is said on standard error and counts as "auto". Once a context is made, every later
// one is of its GL until video ends. HostGlNeeds tells what that asks of the driver, for
// messages ("OpenGL 3.3 or OpenGL ES 3.0").
const char *HostGlNeeds();
// To tell what a driver offers where it made no context of those: a context of the driver's own
// choice of desktop OpenGL (es false) or OpenGL ES (es true), current on window, or null.
// HostDropGlContext deletes it again; nothing else may be done with it.
HostGlContext *HostProbeGlContext(HostWindow *window, bool es);
void HostDropGlContext(HostGlContext *context);

// GL contexts (their attributes set when video starts) outlive devices: F4
// rebuilds the device, and making a context anew costs the driver a few milliseconds at every
// rebuild. HostTakeGlContext makes a parked context of the same buffers current on window, or
// creates one there (null, with HostError(), if it cannot); HostParkGlContext takes one back
// once its device has deleted its objects. Contexts of the last two kinds of buffers stay
// parked, as a window and full screen may differ in samples; parking a third deletes the one
// parked longest, or one parked of the same buffers, and returns it (else null), so that what
// was kept with it can be forgotten. HostShutdown deletes what is parked.
// The buffers are the depth and stencil bits and the samples a pixel (0: not multisampled) the
// window's own buffers should have, so that a device can draw into them; where the window system
// cannot give exactly those, the context has what it gives, and the device finds out what it got
// from GL.
struct HostGlBuffers {
    int depthBits;
    int stencilBits;
    int samples;
};
// *parked tells whether the context is a parked one, with what its device left in it.
HostGlContext *HostTakeGlContext(HostWindow *window, const HostGlBuffers &buffers, bool *parked);
HostGlContext *HostParkGlContext(HostGlContext *context);
void HostMakeCurrent(HostWindow *window, HostGlContext *context); // unless it is current already
// The samples a pixel of the current context's window buffers have (0: not multisampled), where
// the host knows it without asking GL; -1 where GL must be asked.
int HostGlWindowSamples();
void HostSwapWindow(HostWindow *window);
// False, with HostError(), when the driver refuses the swap interval and does not have it.
bool HostSetSwapInterval(int interval);
