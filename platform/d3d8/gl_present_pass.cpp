// SPDX-License-Identifier: MIT
#include "gl_present_pass.h"

#include "gl_shader.h"

namespace {

// One triangle that covers the viewport, with image coordinates 0..1 across it; the image's rows
// run top first, the window's bottom first.
const char *const kPresentVertex = R"(
out vec2 v_uv;
void main()
{
    vec2 corner = vec2(float((gl_VertexID & 1) * 2), float(gl_VertexID & 2));
    v_uv = vec2(corner.x, 1.0 - corner.y);
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char *const kPresentFragment = R"(
in vec2 v_uv;
uniform sampler2D u_image;
out vec4 o_color;
void main()
{
    o_color = vec4(texture(u_image, v_uv).rgb, 1.0);
}
)";

GLuint GlMakeSampler(GLint filter)
{
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return sampler;
}

} // namespace

void GlPresentPass::Destroy()
{
    if (m_program)
        glDeleteProgram(m_program);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    if (m_nearest)
        glDeleteSamplers(1, &m_nearest);
    if (m_linear)
        glDeleteSamplers(1, &m_linear);
    m_program = m_vao = m_nearest = m_linear = 0;
}

bool GlPresentPass::Draw(GlState &gl, GLuint image, bool filtered, int x0, int y0, int x1, int y1,
                         std::string *why)
{
    if (!m_program) {
        m_program = GlBuildProgram(kPresentVertex, kPresentFragment, why);
        if (!m_program)
            return false;
        gl.UseProgram(m_program);
        glUniform1i(glGetUniformLocation(m_program, "u_image"), static_cast<GLint>(kPresentUnit));
        glGenVertexArrays(1, &m_vao);
        m_nearest = GlMakeSampler(GL_NEAREST);
        m_linear = GlMakeSampler(GL_LINEAR);
    }
    gl.UseProgram(m_program);
    gl.BindVertexArray(m_vao);
    gl.BindTexture(kPresentUnit, image);
    gl.BindSampler(kPresentUnit, filtered ? m_linear : m_nearest);
    gl.Set(GlState::kDepthTest, false);
    gl.Set(GlState::kCullFace, false);
    gl.Set(GlState::kBlend, false);
    gl.Set(GlState::kScissorTest, false);
    gl.PolygonMode(GL_FILL);
    gl.Viewport(x0, y0, x1 - x0, y1 - y0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    return true;
}
