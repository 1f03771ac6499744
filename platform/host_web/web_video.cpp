// SDL's video on the page's canvas, and the WebGL 2 (OpenGL ES 3.0) context.
#include "web_internal.h"

#include <string>

namespace {

bool g_up = false;
std::string g_problem;
SDL_GLContext g_parked = nullptr;
int g_pace = 0;

SDL_GLContext Sdl(HostGlContext *context)
{
    return reinterpret_cast<SDL_GLContext>(context);
}

HostGlContext *Host(SDL_GLContext context)
{
    return reinterpret_cast<HostGlContext *>(context);
}

} // namespace

bool HostVideoAvailable()
{
    if (g_up)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_problem = std::string("no canvas for the page: ") + SDL_GetError();
        return false;
    }
    // WebGL 2. Its canvas keeps no frame once shown, so the device draws into images of its own.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_StopTextInput(); // key messages only
    g_up = true;
    return true;
}

const char *HostVideoProblem()
{
    return g_problem.c_str();
}

bool HostVideoStarted()
{
    return g_up;
}

bool HostVideoOffscreen()
{
    return false;
}

const char *HostError()
{
    return SDL_GetError();
}

void HostShutdown()
{
    if (g_parked) {
        SDL_GL_DeleteContext(g_parked);
        g_parked = nullptr;
    }
    SDL_Quit();
    g_up = false;
    g_problem.clear();
}

// The canvas has one set of buffers, chosen when video starts: the buffers asked for do not
// change the context a page gets.
HostGlContext *HostTakeGlContext(HostWindow *window, const HostGlBuffers &, bool *parked)
{
    SDL_Window *sdl = HostSdlWindow(window);
    *parked = false;
    if (g_parked && SDL_GL_MakeCurrent(sdl, g_parked) == 0) {
        SDL_GLContext context = g_parked;
        g_parked = nullptr;
        *parked = true;
        return Host(context);
    }
    return Host(SDL_GL_CreateContext(sdl));
}

HostGlContext *HostParkGlContext(HostGlContext *context)
{
    if (!context)
        return nullptr;
    SDL_GLContext deleted = g_parked;
    if (deleted)
        SDL_GL_DeleteContext(deleted);
    g_parked = Sdl(context);
    return Host(deleted);
}

void HostMakeCurrent(HostWindow *window, HostGlContext *context)
{
    if (SDL_GL_GetCurrentContext() != Sdl(context))
        SDL_GL_MakeCurrent(HostSdlWindow(window), Sdl(context));
}

void HostSwapWindow(HostWindow *)
{
    // The browser shows the canvas once the page has the thread back: at the next poll.
    WebNoteSwap();
}

// SDL's own swap interval on the web sets the timing of emscripten's main loop, which this host
// does not use; the pace is the yield's.
bool HostSetSwapInterval(int interval)
{
    WebSetPace(interval);
    return true;
}

void WebSetPace(int interval)
{
    g_pace = interval;
}

int WebPace()
{
    return g_pace;
}
