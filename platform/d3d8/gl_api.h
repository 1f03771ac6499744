// SPDX-License-Identifier: MIT
// The GL the device is written against: OpenGL 3.3 core or OpenGL ES 3.0 through epoxy on the
// desktop, whichever context the host could make, and OpenGL ES 3.0 (WebGL 2) in a browser page.
// All share the device's code; where ES lacks something the 3.3 path uses, the device asks
// GlEs() and takes its own way (see gl_es_draw.h). Where a browser's GPU process makes a call
// costly that a driver answers at once, the device asks kGlPage. The few names ES does not
// define are given their desktop values here so that the page compiles.
#pragma once

#include <string>

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

constexpr bool kGlPage = true;
inline bool GlEs()
{
    return true;
}

// Desktop-only names, never passed to ES: the ES path draws fill modes itself, reads pixels as
// RGBA, and has no 32-bit integer depth format.
#define GL_POINT 0x1B00
#define GL_LINE 0x1B01
#define GL_FILL 0x1B02
#define GL_BGRA 0x80E1
#define GL_BACK_LEFT 0x0402
#define GL_DEPTH_COMPONENT32 0x81A7
#define GL_FIRST_VERTEX_CONVENTION 0x8E4D
#else
#include <epoxy/gl.h>

constexpr bool kGlPage = false;
// The context current is OpenGL ES: as GlTakeContextApi last found it.
bool GlEs();
#endif

// Learns which GL the context just made current speaks; a device calls it as it takes its
// context. In one process every context is of the same GL (the host keeps to the one it found).
void GlTakeContextApi();
// What the current context is, as its driver names it: "OpenGL 3.1", "OpenGL ES 3.2".
std::string GlContextVersion();

// The GLSL version line of the device's shaders.
inline const char *GlShaderVersion()
{
    return GlEs() ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
}

// Calls ES names differently or lacks.
void GlClearDepthTo(float depth);
void GlSetPolygonMode(GLenum mode); // desktop only: ES draws lines and points itself
void GlFirstVertexConvention();     // desktop only: ES orders its flat triangles instead
bool GlContextTooOld();             // older than OpenGL 3.3, or an ES context older than 3.0
bool GlHasInternalformatQuery();

// The errors of the calls that make the device's objects. A desktop driver reports a refused
// allocation through glGetError. A browser answers glGetError only after a round trip to its GPU
// process that waits for all the work sent before it (a millisecond or more each, a tenth of the
// page's start-up in all), and Chromium, asked for more memory than its GPU process has, gives no
// error but loses the context, after which the page's host makes the display again. In the page
// these ask nothing and find no error.
void GlForgetErrors(); // the errors of earlier calls dropped
GLenum GlTakeError();  // the first error since, or GL_NO_ERROR

// Hands the calls made so far to the driver now. A browser otherwise sends them to its GPU process
// only when the page's script gives the thread back or asks for an answer, so that a shader link
// or a texture upload sent early waits there while the program decodes and lays out the rest of
// its first frame, and then holds up the first answer it asks for. A desktop driver starts on its
// own: there this does nothing.
void GlSendAhead();
