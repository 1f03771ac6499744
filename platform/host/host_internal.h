// SPDX-License-Identifier: MIT
// What the desktop host's files share, and what tests reach of it: the SDL window behind a host
// window, X11 and GLX beside SDL, the desktop's display mode and the signals. The page's host has
// a header of its own (platform/host_web/web_internal.h); what both share of SDL is
// platform/host_sdl/host_sdl.h.
#pragma once

#include "platform/host/host_export.h"
#include "platform/host_sdl/host_sdl.h"

#include <SDL.h>
#include <cstdint>
#include <string>

struct HostWindow {
    SDL_Window *m_sdl;
    std::uint32_t m_id;
    // Full screen without a window manager: the window covers the display by its own place and
    // size, and goes back to the client area it had.
    bool m_coversDisplay = false;
    int m_windowedLeft = 0, m_windowedTop = 0, m_windowedWidth = 0, m_windowedHeight = 0;
    // Where the window part last placed the client area: a Wayland window cannot learn where the
    // compositor put it, and counts as being there.
    int m_askedLeft = 0;
    int m_askedTop = 0;
};

SDL_Window *HostSdlWindow(HostWindow *window);  // none for none
HostWindow *HostWindowWithId(std::uint32_t id); // none for a window not ours

// Gives the window's X11 WM_CLASS the window class's name (nothing elsewhere).
void HostNameWindowClass(SDL_Window *window, const char *className);
// An X11 window with no window manager running: nothing acts on SDL's full-screen requests, and
// SDL waits for an answer that does not come.
bool HostWithoutWindowManager(SDL_Window *window);
// Moves the X window to these screen pixels when no window manager would act on SDL's requests.
void HostPlaceWithoutWindowManager(SDL_Window *window, int left, int top, int width, int height);
// Asks the X window manager to raise the window and give it the keyboard, as the application's
// own request stamped with the server's time: SDL asks with time 0 before the window has had
// input, which mutter calls a buggy client's and may refuse. False where no X window manager
// runs; SDL's own requests then do.
bool HostActivateWithWindowManager(SDL_Window *window);
// The GL a context is made of: OpenGL 3.3 core or OpenGL ES 3.0.
enum class HostGlApi { Gl33, Es30 };
// A context of api current on window whose buffers have exactly these depth and stencil bits and
// samples, made through GLX; none where SDL does not draw with GLX or no configuration has them.
SDL_GLContext HostGlxCreateContext(SDL_Window *window, const HostGlBuffers &buffers, HostGlApi api);

// What QUORVANE_GL asks for. Unset, empty or "auto": either, 3.3 first; "gl" or "es" (in any
// letter case): that one alone. Any other value counts as unset, and *complaint says so (else
// it is made empty).
enum class HostGlChoice { Either, Gl33, Es30 };
HostGlChoice HostGlChoiceOf(const char *value, std::string *complaint);
// What a choice needs of the driver, as the user is told: "OpenGL 3.3 or OpenGL ES 3.0".
const char *HostGlChoiceNeeds(HostGlChoice choice);

// The desktop's display mode, noted before SDL changes it for window (X11 with XRandR only), so
// that HostRestoreDesktopModeNow can put it back from a signal handler. Disarming (for the window
// noted, or any with null) says SDL has put the mode back itself.
void HostArmDesktopMode(SDL_Window *window);
void HostDisarmDesktopMode(SDL_Window *window);
void HostRestoreDesktopModeNow(); // async-signal-safe; once

// The window system's connection, watched from the host's own thread: when it hangs up (the
// compositor or the X server went away) the program says "quorvane: lostText" on standard error
// and ends with status 1, even inside a call of SDL's that would wait or spin for ever, or from a
// crash that the lost connection caused. fd stays open until the watch stops (-1).
// HostConnectionLost asks the same now.
void HostWatchConnection(int fd, const char *lostText);
bool HostConnectionLost();
[[noreturn]] void HostEndForLostConnection(const char *lostText = nullptr);
// A connection of the host's own to the X server or compositor of SDL's video, watched once
// video is up and until it ends (host_connection.cpp). HostCatchLostServer, before video starts,
// makes Xlib's fatal error on a lost server the same end.
void HostCatchLostServer();
void HostWatchWindowSystem();
void HostStopWatchingWindowSystem();

// Signals as the event pump and the message box see them.
bool HostTakeQuitRequest(); // true once after SIGHUP, SIGINT or SIGTERM
void HostMessageBoxBegins();
void HostMessageBoxEnds(); // ends the program if a signal asked for it meanwhile
