// SPDX-License-Identifier: MIT
// GL contexts whose window buffers have exactly the depth and stencil bits and the samples a
// device asks for.
// SDL chooses a GLX framebuffer configuration by GLX's own order, which prefers the deepest depth
// buffer of at least the size asked: a 16-bit request gets 32 bits, and the device would have to
// draw into an image of its own and copy every frame to keep 16-bit depth. Mesa gives a window the
// buffers of the configuration of the context made current on it, so a context of the exact
// configuration gives the window exactly those buffers, multisampled ones included. GLX is reached
// through the copy of the GL library that SDL has loaded, so the program does not link it; where
// SDL does not use GLX (EGL, Wayland, the offscreen driver), SDL makes the context.
#include "platform/host/host_internal.h"
#include "platform/host/host_library.h"

#include <SDL.h>
#include <SDL_syswm.h>

namespace {

// GLX's published token values.
const int kGlxDoubleBuffer = 5;
const int kGlxRedSize = 8;
const int kGlxGreenSize = 9;
const int kGlxBlueSize = 10;
const int kGlxAlphaSize = 11;
const int kGlxDepthSize = 12;
const int kGlxStencilSize = 13;
const int kGlxConfigCaveat = 0x20;
const int kGlxXVisualType = 0x22;
const int kGlxNone = 0x8000;
const int kGlxTrueColor = 0x8002;
const int kGlxDrawableType = 0x8010;
const int kGlxRenderType = 0x8011;
const int kGlxXRenderable = 0x8012;
const int kGlxWindowBit = 1;
const int kGlxRgbaBit = 1;
const int kGlxSampleBuffers = 100000;
const int kGlxSamples = 100001;
const int kGlxContextMajorVersion = 0x2091;
const int kGlxContextMinorVersion = 0x2092;
const int kGlxContextProfileMask = 0x9126;
const int kGlxContextCoreProfileBit = 1;
const int kGlxContextEsProfileBit = 4;

using GlxConfig = void *;
using GlxContext = void *;

struct HostGlx {
    HostLibrary m_gl;
    HostLibrary m_xlib;
    GlxConfig *(*m_chooseConfig)(Display *, int, const int *, int *) = nullptr;
    int (*m_configAttribute)(Display *, GlxConfig, int, int *) = nullptr;
    GlxContext (*m_createContext)(Display *, GlxConfig, GlxContext, Bool, const int *) = nullptr;
    int (*m_free)(void *) = nullptr;
    int (*m_sync)(Display *, Bool) = nullptr;
    XErrorHandler (*m_setErrorHandler)(XErrorHandler) = nullptr;
    bool m_ready = false;

    HostGlx()
    {
        // Only a GL library that SDL has loaded for GLX counts; SDL on EGL loads another one.
        const char *forceEgl = SDL_GetHint(SDL_HINT_VIDEO_X11_FORCE_EGL);
        if (forceEgl && SDL_atoi(forceEgl) != 0)
            return;
        m_ready = m_gl.Bind("libGL.so.1", {{m_chooseConfig, "glXChooseFBConfig"},
                                           {m_configAttribute, "glXGetFBConfigAttrib"},
                                           {m_createContext, "glXCreateContextAttribsARB"}}) &&
                  m_xlib.Bind("libX11.so.6", {{m_free, "XFree"},
                                              {m_sync, "XSync"},
                                              {m_setErrorHandler, "XSetErrorHandler"}});
    }

    bool Ready() const { return m_ready; }

    int Attribute(Display *display, GlxConfig config, int name) const
    {
        int value = -1;
        return m_configAttribute(display, config, name, &value) == 0 ? value : -1;
    }
};

// A refused context is an X error, which Xlib's default handler would end the program on.
int HostIgnoreGlxError(Display *, XErrorEvent *)
{
    return 0;
}

} // namespace

SDL_GLContext HostGlxCreateContext(SDL_Window *window, const HostGlBuffers &buffers, HostGlApi api)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    HostGlx glx;
    if (!glx.Ready())
        return nullptr;
    Display *display = info.info.x11.display;
    const int depthBits = buffers.depthBits;
    const int stencilBits = buffers.stencilBits;
    const int sampleBuffers = buffers.samples > 0 ? 1 : 0;
    const int wanted[] = {kGlxXRenderable,
                          True,
                          kGlxDrawableType,
                          kGlxWindowBit,
                          kGlxRenderType,
                          kGlxRgbaBit,
                          kGlxXVisualType,
                          kGlxTrueColor,
                          kGlxRedSize,
                          8,
                          kGlxGreenSize,
                          8,
                          kGlxBlueSize,
                          8,
                          kGlxDoubleBuffer,
                          True,
                          kGlxDepthSize,
                          depthBits,
                          kGlxStencilSize,
                          stencilBits,
                          kGlxSampleBuffers,
                          sampleBuffers,
                          kGlxSamples,
                          buffers.samples,
                          None};
    int count = 0;
    GlxConfig *configs = glx.m_chooseConfig(display, DefaultScreen(display), wanted, &count);
    GlxConfig exact = nullptr;
    for (int i = 0; configs && i < count && !exact; ++i) {
        GlxConfig config = configs[i];
        if (glx.Attribute(display, config, kGlxDepthSize) == depthBits &&
            glx.Attribute(display, config, kGlxStencilSize) == stencilBits &&
            glx.Attribute(display, config, kGlxAlphaSize) == 0 &&
            glx.Attribute(display, config, kGlxSampleBuffers) == sampleBuffers &&
            (sampleBuffers == 0 ||
             glx.Attribute(display, config, kGlxSamples) == buffers.samples) &&
            glx.Attribute(display, config, kGlxConfigCaveat) == kGlxNone)
            exact = config;
    }
    // As SDL's own context: OpenGL 3.3 core or OpenGL ES 3.0, not shared.
    const bool es = api == HostGlApi::Es30;
    const int version[] = {kGlxContextMajorVersion,
                           3,
                           kGlxContextMinorVersion,
                           es ? 0 : 3,
                           kGlxContextProfileMask,
                           es ? kGlxContextEsProfileBit : kGlxContextCoreProfileBit,
                           None};
    GlxContext context = nullptr;
    if (exact) {
        glx.m_sync(display, False);
        XErrorHandler previous = glx.m_setErrorHandler(HostIgnoreGlxError);
        context = glx.m_createContext(display, exact, nullptr, True, version);
        glx.m_sync(display, False);
        glx.m_setErrorHandler(previous);
    }
    if (configs)
        glx.m_free(configs);
    if (!context)
        return nullptr;
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    return context;
}
