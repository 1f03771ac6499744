// Compiling and linking the device's small GLSL programs.
#pragma once

#include "gl_api.h"

#include <string>

// The linked program, or 0 with the compiler's or linker's log in *why.
GLuint GlBuildProgram(const char *vertexSource, const char *fragmentSource, std::string *why);

// Once a frame's programs are built, the driver's compiler gives back what it holds for building
// (Mesa: the GLSL built-in functions, several megabytes) until a program is built again.
void GlReleaseCompilerIfUsed();
