// Compiling and linking the device's small GLSL programs.
#pragma once

#include "gl_api.h"

#include <string>

// The linked program, or 0 with the compiler's or linker's log in *why.
GLuint GlBuildProgram(const char *vertexSource, const char *fragmentSource, std::string *why);
