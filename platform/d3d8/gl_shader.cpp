#include "gl_shader.h"

namespace {

bool g_compiled = false; // a program was built since the compiler was last released

// The sources are written without their version line, which differs between GL and GL ES.
GLuint GlCompile(GLenum kind, const char *source, std::string *why)
{
    GLuint shader = glCreateShader(kind);
    const char *parts[2] = {GlShaderVersion(), source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    *why = std::string("shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
}

} // namespace

void GlReleaseCompilerIfUsed()
{
    if (!g_compiled)
        return;
    g_compiled = false;
    glReleaseShaderCompiler();
}

GLuint GlBuildProgram(const char *vertexSource, const char *fragmentSource, std::string *why)
{
    GLuint vertex = GlCompile(GL_VERTEX_SHADER, vertexSource, why);
    if (!vertex)
        return 0;
    GLuint fragment = GlCompile(GL_FRAGMENT_SHADER, fragmentSource, why);
    if (!fragment) {
        glDeleteShader(vertex);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    g_compiled = true;
    if (ok == GL_TRUE)
        return program;
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    *why = std::string("program does not link: ") + log;
    glDeleteProgram(program);
    return 0;
}
