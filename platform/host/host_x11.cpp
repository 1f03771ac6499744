// SPDX-License-Identifier: MIT
// X11 details SDL leaves out. The window's WM_CLASS names its window class, as a window manager
// or a test expects. Without a window manager SDL's full screen moves nothing, so the host then
// places the X window itself. Xlib is reached through the copy SDL has already loaded, so the
// program does not link it.
#include "platform/host/host_internal.h"
#include "platform/host/host_library.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace {

struct HostXlib {
    HostLibrary m_library;
    int (*m_setClassHint)(Display *, Window, XClassHint *) = nullptr;
    int (*m_moveResize)(Display *, Window, int, int, unsigned, unsigned) = nullptr;
    Atom (*m_internAtom)(Display *, const char *, Bool) = nullptr;
    int (*m_getProperty)(Display *, Window, Atom, long, long, Bool, Atom, Atom *, int *,
                         unsigned long *, unsigned long *, unsigned char **) = nullptr;
    int (*m_free)(void *) = nullptr;
    int (*m_flush)(Display *) = nullptr;
    int (*m_sync)(Display *, Bool) = nullptr;
    XErrorHandler (*m_setErrorHandler)(XErrorHandler) = nullptr;
    int (*m_changeProperty)(Display *, Window, Atom, Atom, int, int, const unsigned char *,
                            int) = nullptr;
    Bool (*m_checkIfEvent)(Display *, XEvent *, Bool (*)(Display *, XEvent *, XPointer),
                           XPointer) = nullptr;
    Status (*m_sendEvent)(Display *, Window, Bool, long, XEvent *) = nullptr;
    Status (*m_getAttributes)(Display *, Window, XWindowAttributes *) = nullptr;
    int (*m_selectInput)(Display *, Window, long) = nullptr;
    bool m_ready = false;

    HostXlib()
    {
        m_ready = m_library.Bind("libX11.so.6", {{m_setClassHint, "XSetClassHint"},
                                                 {m_moveResize, "XMoveResizeWindow"},
                                                 {m_internAtom, "XInternAtom"},
                                                 {m_getProperty, "XGetWindowProperty"},
                                                 {m_free, "XFree"},
                                                 {m_flush, "XFlush"},
                                                 {m_sync, "XSync"},
                                                 {m_setErrorHandler, "XSetErrorHandler"},
                                                 {m_changeProperty, "XChangeProperty"},
                                                 {m_checkIfEvent, "XCheckIfEvent"},
                                                 {m_sendEvent, "XSendEvent"},
                                                 {m_getAttributes, "XGetWindowAttributes"},
                                                 {m_selectInput, "XSelectInput"}});
    }

    bool Ready() const { return m_ready; }
};

bool X11Of(SDL_Window *window, Display **display, Window *xwindow)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    *display = info.info.x11.display;
    *xwindow = info.info.x11.window;
    return true;
}

// A window manager that follows the freedesktop conventions announces itself on the root window.
int HostIgnoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The first 32-bit value of a property of this type, or 0; a window that has gone reads as 0.
unsigned long LongProperty(const HostXlib &x, Display *display, Window window, Atom property,
                           Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    int status = x.m_getProperty(display, window, property, 0, 1, False, wanted, &type, &format,
                                 &count, &after, &data);
    unsigned long value = 0;
    if (status == Success && data && count > 0 && format == 32)
        value = *reinterpret_cast<unsigned long *>(data);
    if (data)
        x.m_free(data);
    return value;
}

// The window a property names, or None.
Window WindowProperty(const HostXlib &x, Display *display, Window window, Atom property)
{
    return LongProperty(x, display, window, property, XA_WINDOW);
}

// A window manager that is still running names, on the root, a window that names itself the same
// way; one that has ended may leave the root's property behind.
bool WindowManagerRuns(const HostXlib &x, Display *display)
{
    Atom check = x.m_internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Window named = WindowProperty(x, display, DefaultRootWindow(display), check);
    if (named == None)
        return false;
    // The named window may be gone: Xlib's default handler would end the program on that error.
    x.m_sync(display, False);
    XErrorHandler previous = x.m_setErrorHandler(HostIgnoreXError);
    Window confirmed = WindowProperty(x, display, named, check);
    x.m_sync(display, False);
    x.m_setErrorHandler(previous);
    return confirmed == named;
}

struct TimeMark {
    Window m_window;
    Atom m_property;
};

Bool IsTimeMark(Display *, XEvent *event, XPointer mark)
{
    const auto *m = reinterpret_cast<const TimeMark *>(mark);
    return event->type == PropertyNotify && event->xproperty.window == m->m_window &&
           event->xproperty.atom == m->m_property;
}

// The server's time now, read from the notice of an empty change to a property of the window.
// After XSync the notice is in the queue; only it is taken from there, the rest stay for SDL.
Time ServerTime(const HostXlib &x, Display *display, Window window)
{
    XWindowAttributes attributes{};
    if (!x.m_getAttributes(display, window, &attributes))
        return CurrentTime;
    if (!(attributes.your_event_mask & PropertyChangeMask))
        x.m_selectInput(display, window, attributes.your_event_mask | PropertyChangeMask);
    TimeMark mark{window, x.m_internAtom(display, "_QUORVANE_TIME", False)};
    x.m_changeProperty(display, window, mark.m_property, XA_STRING, 8, PropModeAppend, nullptr, 0);
    x.m_sync(display, False);
    XEvent event{};
    if (!x.m_checkIfEvent(display, &event, IsTimeMark, reinterpret_cast<XPointer>(&mark)))
        return CurrentTime;
    return event.xproperty.time;
}

} // namespace

bool HostActivateWithWindowManager(SDL_Window *window)
{
    Display *display = nullptr;
    Window xwindow = 0;
    HostXlib x;
    if (!x.Ready() || !X11Of(window, &display, &xwindow) || !WindowManagerRuns(x, display))
        return false;
    Time now = ServerTime(x, display, xwindow);
    if (now == CurrentTime)
        return false;
    // SDL stamps the window with the time of its last input, which through Xwayland can run
    // ahead of the server's clock; a request older than that would read as a stale one.
    const Atom userTime = x.m_internAtom(display, "_NET_WM_USER_TIME", True);
    if (userTime != None) {
        const Time input = LongProperty(x, display, xwindow, userTime, XA_CARDINAL);
        if (input > now)
            now = input;
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xwindow;
    event.xclient.message_type = x.m_internAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // asked for by the application itself
    event.xclient.data.l[1] = static_cast<long>(now);
    x.m_sendEvent(display, DefaultRootWindow(display), False,
                  SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x.m_flush(display);
    return true;
}

void HostNameWindowClass(SDL_Window *window, const char *className)
{
    Display *display = nullptr;
    Window xwindow = 0;
    HostXlib x;
    if (!x.Ready() || !X11Of(window, &display, &xwindow))
        return;
    XClassHint hint;
    hint.res_name = const_cast<char *>(className);
    hint.res_class = const_cast<char *>(className);
    x.m_setClassHint(display, xwindow, &hint);
    x.m_flush(display);
}

bool HostWithoutWindowManager(SDL_Window *window)
{
    Display *display = nullptr;
    Window xwindow = 0;
    HostXlib x;
    return x.Ready() && X11Of(window, &display, &xwindow) && !WindowManagerRuns(x, display);
}

void HostPlaceWithoutWindowManager(SDL_Window *window, int left, int top, int width, int height)
{
    Display *display = nullptr;
    Window xwindow = 0;
    HostXlib x;
    if (!x.Ready() || !X11Of(window, &display, &xwindow) || WindowManagerRuns(x, display))
        return;
    x.m_moveResize(display, xwindow, left, top, static_cast<unsigned>(width),
                   static_cast<unsigned>(height));
    // Once the server has placed it, SDL reads the new place from the configure event: the
    // window's size is right for the next frame.
    x.m_sync(display, False);
    SDL_PumpEvents();
}
