// SPDX-License-Identifier: MIT
#include "gl_api.h"

#ifndef __EMSCRIPTEN__
namespace {
bool g_contextEs = false;
}

bool GlEs()
{
    return g_contextEs;
}
#endif

void GlTakeContextApi()
{
#ifndef __EMSCRIPTEN__
    g_contextEs = !epoxy_is_desktop_gl();
#endif
}

std::string GlContextVersion()
{
#ifdef __EMSCRIPTEN__
    return "WebGL 2";
#else
    const int version = epoxy_gl_version();
    return std::string(epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") +
           std::to_string(version / 10) + "." + std::to_string(version % 10);
#endif
}

void GlClearDepthTo(float depth)
{
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    if (GlEs())
        glClearDepthf(depth);
    else
        glClearDepth(depth);
#endif
}

void GlSetPolygonMode(GLenum mode)
{
#ifdef __EMSCRIPTEN__
    (void)mode;
#else
    if (!GlEs())
        glPolygonMode(GL_FRONT_AND_BACK, mode);
#endif
}

void GlFirstVertexConvention()
{
#ifndef __EMSCRIPTEN__
    if (!GlEs())
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
#endif
}

bool GlContextTooOld()
{
#ifdef __EMSCRIPTEN__
    return false; // WebGL 2 is ES 3.0, which has all the device asks of 3.3
#else
    return epoxy_gl_version() < (GlEs() ? 30 : 33);
#endif
}

bool GlHasInternalformatQuery()
{
#ifdef __EMSCRIPTEN__
    return true;
#else
    return GlEs() || epoxy_gl_version() >= 42 ||
           epoxy_has_gl_extension("GL_ARB_internalformat_query");
#endif
}

void GlForgetErrors()
{
#ifndef __EMSCRIPTEN__
    // One call returns a single pending error and clears it, so it repeats until none is left.
    while (glGetError() != GL_NO_ERROR) {
    }
#endif
}

void GlSendAhead()
{
#ifdef __EMSCRIPTEN__
    glFlush();
#endif
}

GLenum GlTakeError()
{
#ifdef __EMSCRIPTEN__
    return GL_NO_ERROR;
#else
    return glGetError();
#endif
}
