// SPDX-License-Identifier: MIT
#include "gl_shader.h"

namespace {

bool g_compiled = false; // a program was built since the compiler was last released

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
    glAttachShader(program, GlCompile(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, GlCompile(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    GlSendAhead();
    g_compiled = true;
    return program;
}

bool GlFinishProgram(GLuint program, std::string *why)
{
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, shaders);
    if (ok != GL_TRUE) {
        char log[2048] = {};
        *why = "";
        for (GLsizei i = 0; i < count && why->empty(); ++i) {
            GLint compiled = GL_FALSE;
            glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
            if (compiled != GL_TRUE) {
                glGetShaderInfoLog(shaders[i], sizeof log, nullptr, log);
                *why = std::string("shader does not compile: ") + log;
            }
        }
        if (why->empty()) {
            glGetProgramInfoLog(program, sizeof log, nullptr, log);
            *why = std::string("program does not link: ") + log;
        }
    }
    // Shaders attached to a program go with it.
    for (GLsizei i = 0; i < count; ++i)
        glDeleteShader(shaders[i]);
    if (ok == GL_TRUE)
        return true;
    glDeleteProgram(program);
    return false;
}

void GlDropProgram(GLuint program)
{
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(program, 2, &count, shaders);
    for (GLsizei i = 0; i < count; ++i)
        glDeleteShader(shaders[i]);
    glDeleteProgram(program);
}

GLuint GlBuildProgram(const char *vertexSource, const char *fragmentSource, std::string *why)
{
    const GLuint program = GlStartProgram(vertexSource, fragmentSource);
    return GlFinishProgram(program, why) ? program : 0;
}
