// SPDX-License-Identifier: MIT
// SDL's video on the page's canvas, and the WebGL 2 (OpenGL ES 3.0) context.
//
// The browser may take the context away (a GPU reset, a driver update, too many contexts) and
// give it back later. While it is lost the window counts as minimised, so the program draws
// nothing, and the loop waits for the context or for input instead of turning; once it is back,
// the display is made again as F4 makes it, in the mode it had (see web_display.cpp).
#include "web_internal.h"

#include <emscripten.h>

#include <string>

namespace {

bool g_up = false;
std::string g_problem;
SDL_GLContext g_parked = nullptr;
bool g_renewed = false; // the context came back: the parked one has none of its objects
bool g_noWebGl = false; // the browser gives no WebGL 2: the page has said so

// The context's events, and the loop's turns (Module.qvTurns). The objects of a lost context
// went with it: the GL layer forgets them, or deleting them later, when the display is made
// again, would be refused on the console. The browser tells of the loss with an event some time
// after the context went: a turn of the loop may come between, and the display must not be made
// again on a context already gone (a page error, or a device whose objects are none), so every
// poll asks the context itself as well.
EM_JS(void, WebWatchContext, (), {
    if (Module.qvContext)
        return;
    var context = Module.qvContext = {lost : false, news : 0, wake : null};
    Module.qvTurns = 0;
    var wake = function()
    {
        var resume = context.wake;
        context.wake = null;
        if (resume)
            resume();
    };
    var forget = function(table)
    {
        if (table)
            for (var i = 0; i < table.length; ++i)
                table[i] = null;
    };
    var canvas = Module.canvas;
    var noteLost = function()
    {
        context.lost = true;
        context.news |= 1;
        forget(GL.buffers);
        forget(GL.programs);
        forget(GL.shaders);
        forget(GL.textures);
        forget(GL.framebuffers);
        forget(GL.renderbuffers);
        forget(GL.vaos);
        forget(GL.samplers);
        forget(GL.queries);
        forget(GL.syncs);
        forget(GL.transformFeedbacks);
        wake();
    };
    context.check = function()
    {
        if (!context.lost && typeof GLctx != 'undefined' && GLctx && GLctx.isContextLost())
            noteLost();
    };
    canvas.addEventListener(
        'webglcontextlost', function(event) {
            // Without this the browser never gives the context back.
            event.preventDefault();
            if (!context.lost)
                noteLost();
            // The page tells of the loss as the browser does: only from now on can the context
            // be given back.
            if (Module.qvDisplayLost)
                Module.qvDisplayLost();
        });
    canvas.addEventListener(
        'webglcontextrestored', function() {
            context.lost = false;
            context.news |= 2;
            wake();
        });
    window.addEventListener('keydown', wake, true);
    window.addEventListener('keyup', wake, true);
    window.addEventListener('mousedown', wake, true);
    window.addEventListener('mouseup', wake, true);
});

// What happened to the context since the last call: 1 it was lost, 2 it came back.
EM_JS(int, WebContextNews, (), {
    ++Module.qvTurns;
    Module.qvContext.check();
    var news = Module.qvContext.news;
    Module.qvContext.news = 0;
    return news;
});

EM_JS(int, WebContextIsLost, (), {
    Module.qvContext.check();
    return Module.qvContext.lost ? 1 : 0;
});

// A WebGL canvas is multisampled when its context was made with antialias; how many samples the
// browser then gives, only GL tells.
EM_JS(int, WebCanvasSamples, (), {
    var attributes = GLctx ? GLctx.getContextAttributes() : null;
    return attributes && !attributes.antialias ? 0 : -1;
});

// Whether the browser gives a page WebGL 2 at all, asked of a canvas of its own once the
// canvas's context could not be made; when it does not, the page tells the visitor.
EM_JS(int, WebGl2Missing, (), {
    var probe = document.createElement("canvas");
    if (probe.getContext("webgl2"))
        return 0;
    if (Module.qvNoWebGl)
        Module.qvNoWebGl();
    return 1;
});

EM_ASYNC_JS(void, WebAwaitContext, (),
            { await new Promise(function(resume) { Module.qvContext.wake = resume; }); });

SDL_GLContext Sdl(HostGlContext *context)
{
    return reinterpret_cast<SDL_GLContext>(context);
}

HostGlContext *Host(SDL_GLContext context)
{
    return reinterpret_cast<HostGlContext *>(context);
}

} // namespace

// Nothing in the page asks for GL functions by name: the device calls them directly, and SDL asks
// only for EGL extensions, of which the browser's EGL has none. Emscripten's own answer would
// bring along the JavaScript of every GL function, a fifth of the page's script.
extern "C" void *eglGetProcAddress(const char *)
{
    return nullptr;
}

bool HostVideoAvailable()
{
    if (g_up)
        return true;
    // The browser hands SDL its input between frames, never while the loop polls, so a poll
    // cannot be kept going by new events: the poll's end marker, which costs a clock read (a
    // call out to the page) at every poll, is not needed.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    // Touch is the page's own (web_input.cpp): a finger is no mouse button.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        g_problem = std::string("no canvas for the page: ") + SDL_GetError();
        return false;
    }
    // WebGL 2, without alpha: the canvas shows the frame opaque, as a window would. Its canvas
    // keeps no frame once shown; the device keeps the front buffer itself. The page makes the
    // canvas's context with these attributes before the program starts (web/index.html), and
    // the browser hands SDL that one: a change here goes there too.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_StopTextInput(); // key messages only
    WebStartFullScreen();
    WebStartInput();
    WebWatchContext();
    g_up = true;
    WebWatchNewFiles();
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
    if (g_up)
        WebOfferNewFiles(true, false);
    if (g_parked) {
        SDL_GL_DeleteContext(g_parked);
        g_parked = nullptr;
    }
    HostSdlQuit();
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
        // The canvas has one context, and deleting it would take SDL's handlers off the canvas:
        // a context that came back is taken on, as a new one.
        *parked = !g_renewed;
        g_renewed = false;
        return Host(context);
    }
    SDL_GLContext made = SDL_GL_CreateContext(sdl);
    if (!made && !g_noWebGl && WebGl2Missing()) {
        g_noWebGl = true;
        SDL_SetError("the browser gives this page no WebGL 2");
    }
    return Host(made);
}

// A page has WebGL 2 or nothing, and the page itself says which a browser lacks.
const char *HostGlNeeds()
{
    return "WebGL 2";
}

HostGlContext *HostProbeGlContext(HostWindow *, bool)
{
    return nullptr;
}

void HostDropGlContext(HostGlContext *) {}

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

// The canvas's context tells what it was made with, without the round trip to the browser's GPU
// process that asking GL takes; that is the first one at start-up, which waits for the GPU
// process to make the context.
int HostGlWindowSamples()
{
    return WebCanvasSamples();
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

// Every frame waits for the browser's next animation frame (web_events.cpp), which is the
// display's refresh: a page cannot show frames faster, and SDL's own swap interval on the web
// sets the timing of emscripten's main loop, which this host does not use. Both intervals are
// what the page gives, so neither is refused.
bool HostSetSwapInterval(int)
{
    return true;
}

bool WebNoWebGl()
{
    return g_noWebGl;
}

bool WebContextLost()
{
    return g_up && WebContextIsLost();
}

bool WebTakeContextEvent(HostEvent *event, bool idle)
{
    if (!g_up)
        return false;
    const int news = WebContextNews();
    if (news & 2) {
        g_renewed = true;
        WebRebuildDisplay();
    }
    // No frame comes while the context is lost: a burst of screenshots ends here.
    if (news & 1)
        WebOfferNewFiles(true, false);
    // A loss counts even when the context is already back: the program's objects went with the
    // old one, and until the display is made again it must draw nothing, as while it was lost.
    HostWindow *window = WebWindow();
    if ((news & 1) && window) {
        *event = HostEvent{};
        event->kind = HostEventKind::Minimized;
        event->window = window;
        return true;
    }
    if (!news && idle && WebContextIsLost())
        WebAwaitContext();
    return false;
}
