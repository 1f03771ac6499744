// SPDX-License-Identifier: MIT
// The null host: the platform's host with no window system at all, GL through EGL on Mesa's
// surfaceless platform. It is also the skeleton of a new host: each call of
// platform/host/host_export.h is listed in one of its four files with what any host must do and
// what this one does. This file holds video and the GL contexts.
//
// HostVideoAvailable   start video on first use; false (HostVideoProblem says why) when it
//                      cannot. Here: EGL's surfaceless display, initialised once.
// HostVideoProblem     why video is not available, for messages.
// HostVideoStarted     whether video is up, never starting it.
// HostVideoOffscreen   true where nothing shows or waits on the windows. Here: always.
// HostShutdown         delete what is parked and end video, every window gone. Here: EGL ends.
// HostError            what the last failed call said.
// HostGlNeeds          what QUORVANE_GL asks of the driver, for messages.
// HostProbeGlContext   a context of the driver's own choice of GL or ES, current; dropped by
// HostDropGlContext    the other call. Here: EGL's default version of the API.
// HostTakeGlContext    a parked context of the same buffers made current on the window, or a
//                      new one of OpenGL 3.3 core or ES 3.0 as QUORVANE_GL asks; *parked says
//                      which. Here: every window's pbuffer has one config (24-bit depth, 8-bit
//                      stencil, no samples), so any context fits any window.
// HostParkGlContext    take a context back; two are kept, a third parked deletes one and
//                      returns it.
// HostMakeCurrent      make it current on the window unless it is already.
// HostGlWindowSamples  the samples of the window's buffers, -1 to have GL asked. Here: 0.
// HostSwapWindow       show the frame. Here: a pbuffer has one buffer; the frame stays in it.
// HostSetSwapInterval  false where the driver refuses. Here: nothing waits; always true.
#include "null_internal.h"

#include "platform/hooks/hooks_export.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

namespace {

enum class NullGlChoice { Either, Gl33, Es30 };

bool g_up = false;
std::string g_problem;
std::string g_error;
EGLDisplay g_display = EGL_NO_DISPLAY;
EGLConfig g_config = nullptr;
NullGlChoice g_choice = NullGlChoice::Either;
bool g_apiFound = false;
bool g_es = false;

struct NullContext {
    EGLContext context;
    HostGlBuffers buffers;
};
std::vector<NullContext> g_taken;
std::vector<NullContext> g_parked; // parked last at the back
const std::size_t kParkedKept = 2;

bool SameBuffers(const HostGlBuffers &a, const HostGlBuffers &b)
{
    return a.depthBits == b.depthBits && a.stencilBits == b.stencilBits && a.samples == b.samples;
}

EGLContext Egl(HostGlContext *context)
{
    return reinterpret_cast<EGLContext>(context);
}

HostGlContext *Host(EGLContext context)
{
    return reinterpret_cast<HostGlContext *>(context);
}

std::string EglProblem(const char *call)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
    return std::string(call) + " failed with EGL error " + code;
}

NullGlChoice ChoiceOf(const char *value)
{
    if (!value || !*value || strcasecmp(value, "auto") == 0)
        return NullGlChoice::Either;
    if (strcasecmp(value, "gl") == 0)
        return NullGlChoice::Gl33;
    if (strcasecmp(value, "es") == 0)
        return NullGlChoice::Es30;
    // The value itself is not shown: it could steer a terminal.
    std::fprintf(stderr, "quorvane: QUORVANE_GL is none of gl, es and auto: trying OpenGL 3.3 "
                         "core, then OpenGL ES 3.0\n");
    return NullGlChoice::Either;
}

EGLContext CreateContext(bool es)
{
    eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    const EGLint gl[] = {EGL_CONTEXT_MAJOR_VERSION,
                         3,
                         EGL_CONTEXT_MINOR_VERSION,
                         3,
                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                         EGL_NONE};
    const EGLint gles[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    return eglCreateContext(g_display, g_config, EGL_NO_CONTEXT, es ? gles : gl);
}

} // namespace

EGLDisplay NullDisplay()
{
    return g_display;
}

EGLConfig NullConfig()
{
    return g_config;
}

void NullSetError(const std::string &error)
{
    g_error = error;
}

const char *HostError()
{
    return g_error.c_str();
}

bool HostVideoAvailable()
{
    if (g_up)
        return true;
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
        g_problem = "no display: EGL offers no surfaceless platform (Mesa's EGL is needed)";
        return false;
    }
    g_display =
        eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0;
    EGLint minor = 0;
    if (g_display == EGL_NO_DISPLAY || !eglInitialize(g_display, &major, &minor)) {
        g_problem = "no display: " + EglProblem("eglInitialize");
        g_display = EGL_NO_DISPLAY;
        return false;
    }
    // The buffers SDL's own contexts give a window, so the device draws straight into it.
    const EGLint wanted[] = {EGL_SURFACE_TYPE,
                             EGL_PBUFFER_BIT,
                             EGL_RENDERABLE_TYPE,
                             EGL_OPENGL_BIT | EGL_OPENGL_ES3_BIT,
                             EGL_RED_SIZE,
                             8,
                             EGL_GREEN_SIZE,
                             8,
                             EGL_BLUE_SIZE,
                             8,
                             EGL_ALPHA_SIZE,
                             8,
                             EGL_DEPTH_SIZE,
                             24,
                             EGL_STENCIL_SIZE,
                             8,
                             EGL_SAMPLES,
                             0,
                             EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(g_display, wanted, &g_config, 1, &count) || count < 1) {
        g_problem = "no display: EGL has no pbuffer config of 8-bit RGBA, 24-bit depth and "
                    "8-bit stencil for both OpenGL and OpenGL ES 3";
        eglTerminate(g_display);
        g_display = EGL_NO_DISPLAY;
        return false;
    }
    g_choice = ChoiceOf(std::getenv("QUORVANE_GL"));
    g_up = true;
    HookPhase("null video");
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
    return g_up;
}

const char *HostGlNeeds()
{
    switch (g_choice) {
    case NullGlChoice::Gl33:
        return "OpenGL 3.3";
    case NullGlChoice::Es30:
        return "OpenGL ES 3.0";
    case NullGlChoice::Either:
        break;
    }
    return "OpenGL 3.3 or OpenGL ES 3.0";
}

HostGlContext *HostProbeGlContext(HostWindow *window, bool es)
{
    if (!g_up || !window)
        return nullptr;
    // The lowest version of each that can be asked for: the driver answers with the highest it
    // has, but ES 1 is no version of ES 2 and later.
    eglBindAPI(es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    const EGLint lowest[] = {EGL_CONTEXT_MAJOR_VERSION, es ? 2 : 1, EGL_NONE};
    EGLContext context = eglCreateContext(g_display, g_config, EGL_NO_CONTEXT, lowest);
    if (context != EGL_NO_CONTEXT &&
        !eglMakeCurrent(g_display, window->m_surface, window->m_surface, context)) {
        eglDestroyContext(g_display, context);
        context = EGL_NO_CONTEXT;
    }
    eglBindAPI(g_es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    return context == EGL_NO_CONTEXT ? nullptr : Host(context);
}

void HostDropGlContext(HostGlContext *context)
{
    if (!context)
        return;
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(g_display, Egl(context));
}

HostGlContext *HostTakeGlContext(HostWindow *window, const HostGlBuffers &buffers, bool *parked)
{
    *parked = false;
    if (!g_up || !window) {
        g_error = "no video";
        return nullptr;
    }
    EGLContext context = EGL_NO_CONTEXT;
    for (auto made = g_parked.begin(); made != g_parked.end(); ++made) {
        if (SameBuffers(made->buffers, buffers) &&
            eglMakeCurrent(g_display, window->m_surface, window->m_surface, made->context)) {
            context = made->context;
            g_parked.erase(made);
            *parked = true;
            break;
        }
    }
    std::string problems;
    std::vector<bool> apis;
    if (g_apiFound)
        apis = {g_es};
    else if (g_choice == NullGlChoice::Either)
        apis = {false, true};
    else
        apis = {g_choice == NullGlChoice::Es30};
    for (std::size_t i = 0; context == EGL_NO_CONTEXT && i < apis.size(); ++i) {
        EGLContext made = CreateContext(apis[i]);
        if (made != EGL_NO_CONTEXT &&
            eglMakeCurrent(g_display, window->m_surface, window->m_surface, made)) {
            context = made;
            g_apiFound = true;
            g_es = apis[i];
            break;
        }
        problems += std::string(problems.empty() ? "" : "; ") + "no " +
                    (apis[i] ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                    " context: " + EglProblem("eglCreateContext");
        if (made != EGL_NO_CONTEXT)
            eglDestroyContext(g_display, made);
    }
    if (context == EGL_NO_CONTEXT) {
        eglBindAPI(g_es ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
        g_error = problems;
        return nullptr;
    }
    g_taken.push_back({context, buffers});
    return Host(context);
}

HostGlContext *HostParkGlContext(HostGlContext *context)
{
    if (!context)
        return nullptr;
    HostGlBuffers buffers{0, 0, 0};
    for (auto taken = g_taken.begin(); taken != g_taken.end(); ++taken) {
        if (taken->context == Egl(context)) {
            buffers = taken->buffers;
            g_taken.erase(taken);
            break;
        }
    }
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    auto gone = std::find_if(g_parked.begin(), g_parked.end(), [&](const NullContext &made) {
        return SameBuffers(made.buffers, buffers);
    });
    if (gone == g_parked.end() && g_parked.size() >= kParkedKept)
        gone = g_parked.begin();
    EGLContext deleted = EGL_NO_CONTEXT;
    if (gone != g_parked.end()) {
        deleted = gone->context;
        eglDestroyContext(g_display, deleted);
        g_parked.erase(gone);
    }
    g_parked.push_back({Egl(context), buffers});
    return deleted == EGL_NO_CONTEXT ? nullptr : Host(deleted);
}

void HostMakeCurrent(HostWindow *window, HostGlContext *context)
{
    if (eglGetCurrentContext() != Egl(context) && window)
        eglMakeCurrent(g_display, window->m_surface, window->m_surface, Egl(context));
}

int HostGlWindowSamples()
{
    return 0;
}

void HostSwapWindow(HostWindow *window)
{
    if (window && window->m_surface != EGL_NO_SURFACE)
        eglSwapBuffers(g_display, window->m_surface);
}

bool HostSetSwapInterval(int)
{
    return true;
}

void HostShutdown()
{
    if (!g_up)
        return;
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    for (const NullContext &made : g_parked)
        eglDestroyContext(g_display, made.context);
    g_parked.clear();
    eglTerminate(g_display);
    g_display = EGL_NO_DISPLAY;
    g_config = nullptr;
    g_up = false;
    g_problem.clear();
    g_apiFound = false;
    g_es = false;
}

bool NullMakeSurface(HostWindow *window)
{
    // Mesa makes a pbuffer of any size and fails only when it is drawn into; a window system
    // refuses a window it cannot hold at once.
    EGLint largestWidth = 0;
    EGLint largestHeight = 0;
    eglGetConfigAttrib(g_display, g_config, EGL_MAX_PBUFFER_WIDTH, &largestWidth);
    eglGetConfigAttrib(g_display, g_config, EGL_MAX_PBUFFER_HEIGHT, &largestHeight);
    if (window->m_width > largestWidth || window->m_height > largestHeight) {
        g_error = "a window of " + std::to_string(window->m_width) + " x " +
                  std::to_string(window->m_height) + " is larger than EGL's largest pbuffer, " +
                  std::to_string(largestWidth) + " x " + std::to_string(largestHeight);
        return false;
    }
    const EGLint size[] = {EGL_WIDTH, std::max(window->m_width, 1), EGL_HEIGHT,
                           std::max(window->m_height, 1), EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(g_display, g_config, size);
    if (surface == EGL_NO_SURFACE) {
        g_error = EglProblem("eglCreatePbufferSurface");
        return false;
    }
    EGLSurface old = window->m_surface;
    if (old != EGL_NO_SURFACE) {
        if (eglGetCurrentSurface(EGL_DRAW) == old)
            eglMakeCurrent(g_display, surface, surface, eglGetCurrentContext());
        eglDestroySurface(g_display, old);
    }
    window->m_surface = surface;
    return true;
}
