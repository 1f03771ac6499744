// SPDX-License-Identifier: MIT
// A connection of the host's own to the window system SDL's video runs on, for the watch of
// host_signals.cpp: it hangs up when the X server or the compositor goes away, whatever the
// program is doing then, even before its first window. Xlib and libwayland-client are reached
// through the copies SDL has loaded, so the program does not link them.
#include "platform/host/host_internal.h"
#include "platform/host/host_library.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <cstring>

struct wl_display;

namespace {

struct HostOwnConnection {
    HostLibrary m_library;
    bool m_bound = false;
    Display *m_x11 = nullptr;
    wl_display *m_wayland = nullptr;
    int (*m_closeX11)(Display *) = nullptr;
    void (*m_closeWayland)(wl_display *) = nullptr;
};

// Never destroyed: the static destructors that exit() runs must not close a library the GL
// driver's threads may still be in.
HostOwnConnection &Own()
{
    static HostOwnConnection *own = new HostOwnConnection;
    return *own;
}

// Xlib's own answer to a lost server ends the process with exit(), which runs the static
// destructors while the GL driver's threads still run; the host's end says why and leaves at once.
int HostOnLostServer(Display *)
{
    HostEndForLostConnection("the X server went away");
}

int OpenX11(HostOwnConnection *own)
{
    Display *(*open)(const char *) = nullptr;
    int (*connectionNumber)(Display *) = nullptr;
    own->m_bound = own->m_library.Bind("libX11.so.6", {{open, "XOpenDisplay"},
                                                       {connectionNumber, "XConnectionNumber"},
                                                       {own->m_closeX11, "XCloseDisplay"}});
    if (!own->m_bound)
        return -1;
    own->m_x11 = open(nullptr);
    return own->m_x11 ? connectionNumber(own->m_x11) : -1;
}

int OpenWayland(HostOwnConnection *own)
{
    wl_display *(*connect)(const char *) = nullptr;
    int (*displayFd)(wl_display *) = nullptr;
    own->m_bound = own->m_library.Bind("libwayland-client.so.0",
                                       {{connect, "wl_display_connect"},
                                        {displayFd, "wl_display_get_fd"},
                                        {own->m_closeWayland, "wl_display_disconnect"}});
    if (!own->m_bound)
        return -1;
    own->m_wayland = connect(nullptr);
    return own->m_wayland ? displayFd(own->m_wayland) : -1;
}

} // namespace

void HostCatchLostServer()
{
    // Loaded for good: SDL's X11 video takes this copy, and the handler stays Xlib's.
    HostLibrary xlib;
    XIOErrorHandler (*setIoErrorHandler)(XIOErrorHandler) = nullptr;
    if (xlib.Bind("libX11.so.6", {{setIoErrorHandler, "XSetIOErrorHandler"}}, HostLoad::kForGood))
        setIoErrorHandler(HostOnLostServer);
}

void HostWatchWindowSystem()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    HostOwnConnection &own = Own();
    if (!driver || own.m_bound)
        return;
    const bool x11 = std::strcmp(driver, "x11") == 0;
    if (!x11 && std::strcmp(driver, "wayland") != 0)
        return;
    const int fd = x11 ? OpenX11(&own) : OpenWayland(&own);
    if (fd >= 0)
        HostWatchConnection(fd,
                            x11 ? "the X server went away" : "the Wayland compositor went away");
}

void HostStopWatchingWindowSystem()
{
    HostOwnConnection &own = Own();
    if (!own.m_bound)
        return;
    HostWatchConnection(-1, nullptr);
    if (own.m_x11)
        own.m_closeX11(own.m_x11);
    if (own.m_wayland)
        own.m_closeWayland(own.m_wayland);
    own = HostOwnConnection{};
}
