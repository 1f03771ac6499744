// SPDX-License-Identifier: MIT
#include "gl_shader.h"

#include <array>
#include <map>

namespace {

bool g_compiled = false; // a program was built since the compiler was last released

// The shaders of each program started and not yet finished or dropped. Kept here rather than
// asked of GL: a page's GL cannot answer for a program of a lost context (its WebGL call gives
// nothing and the page's GL layer fails on that), nor for one the layer forgot with it.
std::map<GLuint, std::array<GLuint, 2>> &Started()
{
    static std::map<GLuint, std::array<GLuint, 2>> started;
    return started;
}

std::array<GLuint, 2> TakeShaders(GLuint program)
{
    std::array<GLuint, 2> shaders = {0, 0};
    const auto found = Started().find(program);
    if (found != Started().end()) {
        shaders = found->second;
        Started().erase(found);
    }
    return shaders;
}

// The sources are written without their version line, which differs between GL and GL ES.
GLuint GlCompile(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    const char *parts[2] = {GlShaderVersion(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    return shader;
}

} // namespace

void GlReleaseCompilerIfUsed()
{
    if (!g_compiled)
        return;
    g_compiled = false;
    glReleaseShaderCompiler();
}

GLuint GlStartProgram(const char *vertexSource, const char *fragmentSource)
{
    GLuint program = glCreateProgram();
    const std::array<GLuint, 2> shaders = {GlCompile(GL_VERTEX_SHADER, vertexSource),
                                           GlCompile(GL_FRAGMENT_SHADER, fragmentSource)};
    for (GLuint shader : shaders)
        glAttachShader(program, shader);
    Started()[program] = shaders;
    glLinkProgram(program);
    GlSendAhead();
    g_compiled = true;
    return program;
}

bool GlFinishProgram(GLuint program, std::string *why)
{
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    const std::array<GLuint, 2> shaders = TakeShaders(program);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        *why = "";
        for (GLuint shader : shaders) {
            if (!shader || !why->empty())
                continue;
            GLint compiled = GL_FALSE;
            glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            if (compiled != GL_TRUE) {
                glGetShaderInfoLog(shader, sizeof log, nullptr, log);
                *why = std::string("shader does not compile: ") + log;
            }
        }
        if (why->empty()) {
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            *why = std::string("program does not link: ") + log;
        }
    }
    // Shaders attached to a program go with it.
    for (GLuint shader : shaders)
        glDeleteShader(shader);
    if (ok == GL_TRUE)
        return true;
    glDeleteProgram(program);
    return false;
}

void GlDropProgram(GLuint program)
{
    for (GLuint shader : TakeShaders(program))
        glDeleteShader(shader);
    glDeleteProgram(program);
}

GLuint GlBuildProgram(const char *vertexSource, const char *fragmentSource, std::string *why)
{
    const GLuint program = GlStartProgram(vertexSource, fragmentSource);
    return GlFinishProgram(program, why) ? program : 0;
}
