// SPDX-License-Identifier: MIT
// SDL's video, started on first need. Debian's SDL quietly falls back to its offscreen driver
// when no display can be reached; the program would then run invisibly, so that counts as no
// video unless the offscreen driver was asked for by name.
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"
#include "platform/host/host_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

enum class HostVideoState { Untried, Up, Down };

HostVideoState g_state = HostVideoState::Untried;
std::string g_problem;
// A context and the buffers it was made for.
struct HostMadeContext {
    SDL_GLContext context;
    HostGlBuffers buffers;
};
std::vector<HostMadeContext> g_taken;
std::vector<HostMadeContext> g_parked; // parked last at the back
const std::size_t kParkedKept = 2;
HostGlChoice g_choice = HostGlChoice::Either;
// The GL of the contexts made so far; every later one is made of it.
bool g_apiFound = false;
HostGlApi g_api = HostGlApi::Gl33;
std::string g_contextProblem;

bool SameBuffers(const HostGlBuffers &a, const HostGlBuffers &b)
{
    return a.depthBits == b.depthBits && a.stencilBits == b.stencilBits && a.samples == b.samples;
}

SDL_GLContext Sdl(HostGlContext *context)
{
    return reinterpret_cast<SDL_GLContext>(context);
}

HostGlContext *Host(SDL_GLContext context)
{
    return reinterpret_cast<HostGlContext *>(context);
}

bool OffscreenAskedFor()
{
    const char *asked = SDL_getenv("SDL_VIDEODRIVER");
    if (!asked)
        return false;
    std::string names = asked;
    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        if (end == std::string::npos)
            end = names.size();
        if (strcasecmp(names.substr(start, end - start).c_str(), "offscreen") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The device draws a frame that the window shows at its own size straight into the window when
// the window's buffers have its formats. SDL's own contexts (EGL, the offscreen driver) give the
// window 24-bit depth and 8-bit stencil without multisampling, what every driver offers exactly;
// on GLX the context is made for the device's depth buffer and samples (host_glx.cpp). Anything
// else (other formats, samples SDL's context lacks) goes through images of the device's own.
void SetGlAttributes(HostGlApi api)
{
    const bool es = api == HostGlApi::Es30;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, es ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

const char *ApiName(HostGlApi api)
{
    return api == HostGlApi::Es30 ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
}

// The GLs to try for a new context, in turn.
std::vector<HostGlApi> ApisToTry()
{
    if (g_apiFound)
        return {g_api};
    switch (g_choice) {
    case HostGlChoice::Gl33:
        return {HostGlApi::Gl33};
    case HostGlChoice::Es30:
        return {HostGlApi::Es30};
    case HostGlChoice::Either:
        break;
    }
    return {HostGlApi::Gl33, HostGlApi::Es30};
}

SDL_GLContext CreateContext(SDL_Window *window, const HostGlBuffers &buffers)
{
    g_contextProblem.clear();
    for (HostGlApi api : ApisToTry()) {
        SetGlAttributes(api);
        SDL_GLContext context = HostGlxCreateContext(window, buffers, api);
        if (!context)
            context = SDL_GL_CreateContext(window);
        if (context) {
            g_apiFound = true;
            g_api = api;
            return context;
        }
        g_contextProblem += std::string(g_contextProblem.empty() ? "" : "; ") + "no " +
                            ApiName(api) + " context: " + SDL_GetError();
    }
    SDL_SetError("%s", g_contextProblem.c_str());
    return nullptr;
}

} // namespace

const char *HostGlNeeds()
{
    return HostGlChoiceNeeds(g_choice);
}

HostGlContext *HostProbeGlContext(HostWindow *window, bool es)
{
    // The lowest version of each: the driver answers with the highest it has.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, es ? 2 : 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : 0);
    SDL_GLContext context = SDL_GL_CreateContext(HostSdlWindow(window));
    SetGlAttributes(g_api);
    return Host(context);
}

void HostDropGlContext(HostGlContext *context)
{
    if (!context)
        return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(Sdl(context));
}

bool HostVideoAvailable()
{
    if (g_state != HostVideoState::Untried)
        return g_state == HostVideoState::Up;
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The host's own handlers take SIGINT and SIGTERM (HostCatchSignals).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // SDL 2.26 leaves the xdg_toplevel of a window it framed with libdecor (where the compositor
    // draws no title bars: mutter, weston) alive once the window is gone: the compositor then
    // shows it as a hole (weston: a red screen after full screen), warns of its geometry
    // (mutter), and its next configure crashes in SDL's handler with the freed window (weston,
    // when the next window takes the focus after F4). Such windows go without a title bar there;
    // SDL_VIDEO_WAYLAND_ALLOW_LIBDECOR=1 in the environment still asks for one.
    SDL_version linked{};
    SDL_GetVersion(&linked);
    if (linked.major == 2 && linked.minor <= 26)
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    HostCatchLostServer();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_problem = std::string("no video device: ") + SDL_GetError();
        g_state = HostVideoState::Down;
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "offscreen") == 0 && !OffscreenAskedFor()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_problem = "no display: neither an X server ($DISPLAY) nor a Wayland compositor could be "
                    "reached";
        g_state = HostVideoState::Down;
        return false;
    }
    HostWatchWindowSystem();
    std::string complaint;
    g_choice = HostGlChoiceOf(SDL_getenv("QUORVANE_GL"), &complaint);
    if (!complaint.empty())
        std::fprintf(stderr, "quorvane: %s\n", complaint.c_str());
    // The driver library is chosen with it: on X11, SDL takes EGL for ES where GLX cannot make
    // ES contexts.
    SetGlAttributes(g_choice == HostGlChoice::Es30 ? HostGlApi::Es30 : HostGlApi::Gl33);
    // Held for the life of video, so that every window rebuilt (F4) does not load and unload
    // the GL driver again; a driver that is never unloaded also keeps its allocations
    // attributable for the leak checker. Failing here is the device's to report.
    SDL_GL_LoadLibrary(nullptr);
    SDL_StopTextInput(); // key messages only; no input method in the way
    g_state = HostVideoState::Up;
    HookPhase("sdl video");
    return true;
}

const char *HostVideoProblem()
{
    return g_problem.c_str();
}

bool HostVideoOffscreen()
{
    const char *driver = g_state == HostVideoState::Up ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::strcmp(driver, "offscreen") == 0;
}

bool HostVideoStarted()
{
    return g_state == HostVideoState::Up;
}

// The window system may give other samples than those asked for, which GL tells.
int HostGlWindowSamples()
{
    return -1;
}

HostGlContext *HostTakeGlContext(HostWindow *window, const HostGlBuffers &buffers, bool *parked)
{
    SDL_Window *sdl = HostSdlWindow(window);
    SDL_GLContext context = nullptr;
    *parked = false;
    for (auto made = g_parked.begin(); made != g_parked.end(); ++made) {
        if (SameBuffers(made->buffers, buffers) && SDL_GL_MakeCurrent(sdl, made->context) == 0) {
            context = made->context;
            g_parked.erase(made);
            *parked = true;
            break;
        }
    }
    // Otherwise a fresh one; those parked for other buffers stay parked.
    if (!context)
        context = CreateContext(sdl, buffers);
    if (context)
        g_taken.push_back({context, buffers});
    return Host(context);
}

HostGlContext *HostParkGlContext(HostGlContext *context)
{
    if (!context)
        return nullptr;
    HostGlBuffers buffers{0, 0, 0};
    for (auto taken = g_taken.begin(); taken != g_taken.end(); ++taken) {
        if (taken->context == Sdl(context)) {
            buffers = taken->buffers;
            g_taken.erase(taken);
            break;
        }
    }
    SDL_GL_MakeCurrent(nullptr, nullptr);
    auto gone = std::find_if(g_parked.begin(), g_parked.end(), [&](const HostMadeContext &made) {
        return SameBuffers(made.buffers, buffers);
    });
    if (gone == g_parked.end() && g_parked.size() >= kParkedKept)
        gone = g_parked.begin();
    SDL_GLContext deleted = nullptr;
    if (gone != g_parked.end()) {
        deleted = gone->context;
        SDL_GL_DeleteContext(deleted);
        g_parked.erase(gone);
    }
    g_parked.push_back({Sdl(context), buffers});
    return Host(deleted);
}

void HostMakeCurrent(HostWindow *window, HostGlContext *context)
{
    if (SDL_GL_GetCurrentContext() != Sdl(context))
        SDL_GL_MakeCurrent(HostSdlWindow(window), Sdl(context));
}

void HostSwapWindow(HostWindow *window)
{
    SDL_GL_SwapWindow(HostSdlWindow(window));
}

bool HostSetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0 || SDL_GL_GetSwapInterval() == interval;
}

void HostShutdown()
{
    HostStopWatchingWindowSystem();
    HostDisarmDesktopMode(nullptr);
    for (const HostMadeContext &made : g_parked)
        SDL_GL_DeleteContext(made.context);
    g_parked.clear();
    HostSdlQuit();
    g_state = HostVideoState::Untried;
    g_problem.clear();
    g_apiFound = false;
    g_api = HostGlApi::Gl33;
}
