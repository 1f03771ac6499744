// SPDX-License-Identifier: MIT
// The desktop's display mode, kept so that a signal handler can put it back. SDL changes the
// mode through XRandR and puts it back itself when full screen ends in order; when the program
// is ended by a signal, only what can be done in a handler is left. So before SDL changes the
// mode, the host opens a connection of its own to the X server and notes the screen's size and
// the CRTC that shows the window's display; the handler then writes the XRandR requests that
// give them back on that connection and reads the answers, with nothing but write, read and
// poll. Xlib and libXrandr are reached through the copies SDL has already loaded.
#include "platform/host/host_internal.h"
#include "platform/host/host_library.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kMaxOutputs = 16;
constexpr std::uint8_t kRandrSetScreenSize = 7;
constexpr std::uint8_t kRandrSetCrtcConfig = 21;
constexpr std::uint8_t kRandrGetScreenResourcesCurrent = 25;
constexpr std::uint8_t kGetInputFocus = 43;
constexpr std::uint8_t kReply = 1;
constexpr std::uint8_t kGenericEvent = 35;
constexpr int kPatienceMs = 1000; // an X server that does not answer in that time is left be

struct HostXrandr {
    HostLibrary m_x11;
    HostLibrary m_xrandr;
    Display *(*m_open)(const char *) = nullptr;
    int (*m_close)(Display *) = nullptr;
    char *(*m_name)(Display *) = nullptr;
    Bool (*m_queryExtension)(Display *, const char *, int *, int *, int *) = nullptr;
    int (*m_sync)(Display *, Bool) = nullptr;
    Status (*m_version)(Display *, int *, int *) = nullptr;
    XRRScreenResources *(*m_resources)(Display *, Window) = nullptr;
    void (*m_freeResources)(XRRScreenResources *) = nullptr;
    XRRCrtcInfo *(*m_crtc)(Display *, XRRScreenResources *, RRCrtc) = nullptr;
    void (*m_freeCrtc)(XRRCrtcInfo *) = nullptr;
    bool m_ready = false;

    HostXrandr()
    {
        m_ready = m_x11.Bind("libX11.so.6", {{m_open, "XOpenDisplay"},
                                             {m_close, "XCloseDisplay"},
                                             {m_name, "XDisplayString"},
                                             {m_queryExtension, "XQueryExtension"},
                                             {m_sync, "XSync"}}) &&
                  m_xrandr.Bind("libXrandr.so.2", {{m_version, "XRRQueryVersion"},
                                                   {m_resources, "XRRGetScreenResourcesCurrent"},
                                                   {m_freeResources, "XRRFreeScreenResources"},
                                                   {m_crtc, "XRRGetCrtcInfo"},
                                                   {m_freeCrtc, "XRRFreeCrtcInfo"}});
    }

    bool Ready() const { return m_ready; }
};

// What the handler needs, as plain numbers, written before g_armed is set.
struct DesktopMode {
    int m_fd;
    std::uint8_t m_opcode;
    std::uint16_t m_sequence; // of the next request on the connection
    std::uint32_t m_root;
    std::uint16_t m_width, m_height;
    std::uint32_t m_widthMm, m_heightMm;
    std::uint32_t m_crtc;
    std::int16_t m_x, m_y;
    std::uint32_t m_mode;
    std::uint16_t m_rotation;
    std::uint32_t m_outputs[kMaxOutputs];
    int m_outputCount;
};

DesktopMode g_mode;
std::atomic<bool> g_armed{false};
Display *g_connection = nullptr;
SDL_Window *g_armedFor = nullptr;

// The CRTC showing the display at bounds, or 0.
RRCrtc CrtcShowing(const HostXrandr &x, Display *display, XRRScreenResources *resources,
                   const SDL_Rect &bounds, DesktopMode *mode)
{
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo *crtc = x.m_crtc(display, resources, resources->crtcs[i]);
        if (!crtc)
            continue;
        const bool showing = crtc->mode != None && crtc->x == bounds.x && crtc->y == bounds.y &&
                             int(crtc->width) == bounds.w && int(crtc->height) == bounds.h &&
                             crtc->noutput > 0 && crtc->noutput <= kMaxOutputs;
        if (showing) {
            mode->m_crtc = static_cast<std::uint32_t>(resources->crtcs[i]);
            mode->m_x = static_cast<std::int16_t>(crtc->x);
            mode->m_y = static_cast<std::int16_t>(crtc->y);
            mode->m_mode = static_cast<std::uint32_t>(crtc->mode);
            mode->m_rotation = static_cast<std::uint16_t>(crtc->rotation);
            mode->m_outputCount = crtc->noutput;
            for (int o = 0; o < crtc->noutput; ++o)
                mode->m_outputs[o] = static_cast<std::uint32_t>(crtc->outputs[o]);
        }
        x.m_freeCrtc(crtc);
        if (showing)
            return resources->crtcs[i];
    }
    return 0;
}

// Handler-side helpers: plain system calls, all bounded by one deadline.
long MsLeft(const timespec &deadline)
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

bool Transfer(int fd, std::uint8_t *bytes, std::size_t size, bool out, const timespec &deadline)
{
    while (size > 0) {
        long left = MsLeft(deadline);
        pollfd ready = {fd, static_cast<short>(out ? POLLOUT : POLLIN), 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0)
            return false;
        ssize_t done = out ? write(fd, bytes, size) : read(fd, bytes, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<std::size_t>(done);
    }
    return true;
}

// Reads packets until the reply to request sequence; its first 32 bytes land in reply. False on
// an error for that request, a closed connection or the deadline.
bool AwaitReply(int fd, std::uint16_t sequence, std::uint8_t *reply, const timespec &deadline)
{
    for (;;) {
        std::uint8_t packet[32];
        if (!Transfer(fd, packet, sizeof packet, false, deadline))
            return false;
        std::uint16_t of = 0;
        std::memcpy(&of, packet + 2, 2);
        std::uint32_t words = 0;
        if (packet[0] == kReply || packet[0] == kGenericEvent)
            std::memcpy(&words, packet + 4, 4);
        for (std::uint64_t extra = std::uint64_t(words) * 4; extra > 0;) {
            std::uint8_t skip[256];
            std::size_t part = extra < sizeof skip ? std::size_t(extra) : sizeof skip;
            if (!Transfer(fd, skip, part, false, deadline))
                return false;
            extra -= part;
        }
        if (of != sequence || packet[0] == kGenericEvent || packet[0] > kReply)
            continue;
        if (packet[0] != kReply)
            return false;
        std::memcpy(reply, packet, sizeof packet);
        return true;
    }
}

// Appends one request: opcode, minor opcode, its length in words, then the body.
class Request {
  public:
    Request(std::uint8_t *bytes, std::size_t *size) : m_bytes(bytes), m_size(size), m_start(*size)
    {
    }
    void Head(std::uint8_t major, std::uint8_t minor)
    {
        Put8(major);
        Put8(minor);
        Put16(0);
    }
    void Put8(std::uint8_t value) { m_bytes[(*m_size)++] = value; }
    void Put16(std::uint16_t value) { PutBytes(&value, 2); }
    void Put32(std::uint32_t value) { PutBytes(&value, 4); }
    ~Request()
    {
        std::uint16_t words = static_cast<std::uint16_t>((*m_size - m_start) / 4);
        std::memcpy(m_bytes + m_start + 2, &words, 2);
    }
    Request(const Request &) = delete;
    Request &operator=(const Request &) = delete;

  private:
    void PutBytes(const void *value, std::size_t size)
    {
        std::memcpy(m_bytes + *m_size, value, size);
        *m_size += size;
    }
    std::uint8_t *m_bytes;
    std::size_t *m_size;
    std::size_t m_start;
};

void SetCrtc(std::uint8_t *bytes, std::size_t *size, const DesktopMode &m, std::uint32_t config,
             bool on)
{
    Request r(bytes, size);
    r.Head(m.m_opcode, kRandrSetCrtcConfig);
    r.Put32(m.m_crtc);
    r.Put32(CurrentTime);
    r.Put32(config);
    r.Put16(static_cast<std::uint16_t>(on ? m.m_x : 0));
    r.Put16(static_cast<std::uint16_t>(on ? m.m_y : 0));
    r.Put32(on ? m.m_mode : None);
    r.Put16(on ? m.m_rotation : RR_Rotate_0);
    r.Put16(0);
    for (int i = 0; on && i < m.m_outputCount; ++i)
        r.Put32(m.m_outputs[i]);
}

} // namespace

void HostArmDesktopMode(SDL_Window *window)
{
    if (g_armed.load() || !window)
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    SDL_Rect bounds;
    int index = SDL_GetWindowDisplayIndex(window);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0)
        return;
    HostXrandr x;
    if (!x.Ready())
        return;
    Display *display = x.m_open(x.m_name(info.info.x11.display));
    if (!display)
        return;
    DesktopMode mode = {};
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    XRRScreenResources *resources = nullptr;
    const bool randr = x.m_queryExtension(display, "RANDR", &opcode, &event, &error) &&
                       x.m_version(display, &major, &minor) && (major > 1 || minor >= 3);
    if (randr)
        resources = x.m_resources(display, DefaultRootWindow(display));
    if (!resources || !CrtcShowing(x, display, resources, bounds, &mode)) {
        if (resources)
            x.m_freeResources(resources);
        x.m_close(display);
        return;
    }
    x.m_freeResources(resources);
    const int screen = DefaultScreen(display);
    mode.m_fd = ConnectionNumber(display);
    mode.m_opcode = static_cast<std::uint8_t>(opcode);
    mode.m_root = static_cast<std::uint32_t>(DefaultRootWindow(display));
    mode.m_width = static_cast<std::uint16_t>(DisplayWidth(display, screen));
    mode.m_height = static_cast<std::uint16_t>(DisplayHeight(display, screen));
    mode.m_widthMm = static_cast<std::uint32_t>(DisplayWidthMM(display, screen));
    mode.m_heightMm = static_cast<std::uint32_t>(DisplayHeightMM(display, screen));
    // Nothing else ever writes on this connection: the handler numbers its requests on.
    x.m_sync(display, False);
    mode.m_sequence = static_cast<std::uint16_t>(NextRequest(display));
    g_mode = mode;
    g_connection = display;
    g_armedFor = window;
    g_armed.store(true);
}

void HostDisarmDesktopMode(SDL_Window *window)
{
    if (!g_connection || (window && window != g_armedFor))
        return;
    g_armed.store(false);
    HostXrandr x;
    if (x.Ready())
        x.m_close(g_connection);
    g_connection = nullptr;
    g_armedFor = nullptr;
}

void HostRestoreDesktopModeNow()
{
    if (!g_armed.exchange(false))
        return;
    const DesktopMode &m = g_mode;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += kPatienceMs / 1000;
    std::uint8_t bytes[64 + 4 * kMaxOutputs + 64];
    std::size_t size = 0;
    {
        Request r(bytes, &size);
        r.Head(m.m_opcode, kRandrGetScreenResourcesCurrent);
        r.Put32(m.m_root);
    }
    std::uint8_t reply[32];
    std::uint16_t sequence = m.m_sequence;
    if (!Transfer(m.m_fd, bytes, size, true, deadline) ||
        !AwaitReply(m.m_fd, sequence, reply, deadline))
        return;
    std::uint32_t config = 0;
    std::memcpy(&config, reply + 12, 4);
    // Off first, so that the screen can take its old size whichever mode the CRTC has now.
    size = 0;
    SetCrtc(bytes, &size, m, config, false);
    {
        Request r(bytes, &size);
        r.Head(m.m_opcode, kRandrSetScreenSize);
        r.Put32(m.m_root);
        r.Put16(m.m_width);
        r.Put16(m.m_height);
        r.Put32(m.m_widthMm);
        r.Put32(m.m_heightMm);
    }
    SetCrtc(bytes, &size, m, config, true);
    {
        Request r(bytes, &size);
        r.Head(kGetInputFocus, 0);
    }
    sequence = static_cast<std::uint16_t>(sequence + 4);
    if (Transfer(m.m_fd, bytes, size, true, deadline))
        AwaitReply(m.m_fd, sequence, reply, deadline);
}
