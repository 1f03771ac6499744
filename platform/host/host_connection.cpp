// SPDX-License-Identifier: MIT
// A connection of the host's own to the window system SDL's video runs on, for the watch of
// host_signals.cpp: it hangs up when the X server or the compositor goes away, whatever the
// program is doing then, even before its first window. Xlib and libwayland-client are reached
// through the copies SDL has loaded, so the program does not link them.
#include "platform/host/host_internal.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <cstring>
#include <dlfcn.h>

struct wl_display;

namespace {

struct HostOwnConnection {
    void *m_library = nullptr;
    Display *m_x11 = nullptr;
    wl_display *m_wayland = nullptr;
    int (*m_closeX11)(Display *) = nullptr;
    void (*m_closeWayland)(wl_display *) = nullptr;
} g_own;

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
    HostBindSymbol(own->m_library, open, "XOpenDisplay");
    HostBindSymbol(own->m_library, connectionNumber, "XConnectionNumber");
    HostBindSymbol(own->m_library, own->m_closeX11, "XCloseDisplay");
    if (!open || !connectionNumber || !own->m_closeX11)
        return -1;
    own->m_x11 = open(nullptr);
    return own->m_x11 ? connectionNumber(own->m_x11) : -1;
}

int OpenWayland(HostOwnConnection *own)
{
    wl_display *(*connect)(const char *) = nullptr;
    int (*displayFd)(wl_display *) = nullptr;
    HostBindSymbol(own->m_library, connect, "wl_display_connect");
    HostBindSymbol(own->m_library, displayFd, "wl_display_get_fd");
    HostBindSymbol(own->m_library, own->m_closeWayland, "wl_display_disconnect");
    if (!connect || !displayFd || !own->m_closeWayland)
        return -1;
    own->m_wayland = connect(nullptr);
    return own->m_wayland ? displayFd(own->m_wayland) : -1;
}

} // namespace

void HostCatchLostServer()
{
    // Loaded for good: SDL's X11 video takes this copy, and the handler stays Xlib's.
    void *xlib = dlopen("libX11.so.6", RTLD_NOW);
    XIOErrorHandler (*setIoErrorHandler)(XIOErrorHandler) = nullptr;
    if (xlib)
        HostBindSymbol(xlib, setIoErrorHandler, "XSetIOErrorHandler");
    if (setIoErrorHandler)
        setIoErrorHandler(HostOnLostServer);
}

void HostWatchWindowSystem()
{
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!driver || g_own.m_library)
        return;
    const bool x11 = std::strcmp(driver, "x11") == 0;
    if (!x11 && std::strcmp(driver, "wayland") != 0)
        return;
    g_own.m_library =
        dlopen(x11 ? "libX11.so.6" : "libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (!g_own.m_library)
        return;
    const int fd = x11 ? OpenX11(&g_own) : OpenWayland(&g_own);
    if (fd >= 0)
        HostWatchConnection(fd,
                            x11 ? "the X server went away" : "the Wayland compositor went away");
}

void HostStopWatchingWindowSystem()
{
    if (!g_own.m_library)
        return;
    HostWatchConnection(-1, nullptr);
    if (g_own.m_x11)
        g_own.m_closeX11(g_own.m_x11);
    if (g_own.m_wayland)
        g_own.m_closeWayland(g_own.m_wayland);
    dlclose(g_own.m_library);
    g_own = HostOwnConnection{};
}
