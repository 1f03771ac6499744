// SPDX-License-Identifier: MIT
// Compiling and linking the device's small GLSL programs.
#pragma once

#include "gl_api.h"

#include <string>

// The linked program, or 0 with the compiler's or linker's log in *why.
GLuint GlBuildProgram(const char *vertexSource, const char *fragmentSource, std::string *why);

// GlBuildProgram in two halves, so that the driver builds while the caller does other work: the
// first hands the sources over and returns the program at once, the second waits for it and
// says whether it linked (false with the log in *why, the program deleted). Asking for a
// shader's or a program's state waits for the driver; in a page that is a round trip to the
// browser's GPU process, so only the link is asked after, and the shaders only when it failed.
GLuint GlStartProgram(const char *vertexSource, const char *fragmentSource);
bool GlFinishProgram(GLuint program, std::string *why);
// Deletes a started program that was never finished.
void GlDropProgram(GLuint program);

// Once a frame's programs are built, the driver's compiler gives back what it holds for building
// (Mesa: the GLSL built-in functions, several megabytes) until a program is built again.
void GlReleaseCompilerIfUsed();
