// SPDX-License-Identifier: MIT
#include "gl_state.h"

namespace {

const GLenum kCapability[] = {GL_DEPTH_TEST, GL_CULL_FACE, GL_BLEND, GL_SCISSOR_TEST};

} // namespace

void GlState::ForgetTextures()
{
    ++m_changes;
    m_activeUnit = kUnknown;
    for (GLuint &texture : m_texture)
        texture = kUnknown;
}

void GlState::UseProgram(GLuint program)
{
    if (program == m_program)
        return;
    ++m_changes;
    glUseProgram(program);
    m_program = program;
}

void GlState::BindVertexArray(GLuint array)
{
    if (array == m_array)
        return;
    ++m_changes;
    glBindVertexArray(array);
    m_array = array;
}

void GlState::BindTexture(GLuint unit, GLuint texture)
{
    if (texture == m_texture[unit])
        return;
    if (unit != m_activeUnit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        m_activeUnit = unit;
    }
    ++m_changes;
    glBindTexture(GL_TEXTURE_2D, texture);
    m_texture[unit] = texture;
}

void GlState::EditTexture(GLuint unit, GLuint texture)
{
    BindTexture(unit, texture);
    if (unit != m_activeUnit) {
        ++m_changes;
        glActiveTexture(GL_TEXTURE0 + unit);
        m_activeUnit = unit;
    }
}

void GlState::BindSampler(GLuint unit, GLuint sampler)
{
    if (sampler == m_sampler[unit])
        return;
    ++m_changes;
    glBindSampler(unit, sampler);
    m_sampler[unit] = sampler;
}

void GlState::Set(Flag flag, bool on)
{
    if (m_flags[flag] == (on ? 1 : 0))
        return;
    ++m_changes;
    on ? glEnable(kCapability[flag]) : glDisable(kCapability[flag]);
    m_flags[flag] = on ? 1 : 0;
}

void GlState::DepthFunc(GLenum func)
{
    if (func == m_depthFunc)
        return;
    ++m_changes;
    glDepthFunc(func);
    m_depthFunc = func;
}

void GlState::DepthMask(bool write)
{
    if (m_depthMask == (write ? 1 : 0))
        return;
    ++m_changes;
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    m_depthMask = write ? 1 : 0;
}

void GlState::FrontFace(GLenum mode)
{
    if (mode == m_frontFace)
        return;
    if (m_frontFace == 0)
        glCullFace(GL_BACK); // after Forget: the context may come from another device
    ++m_changes;
    glFrontFace(mode);
    m_frontFace = mode;
}

void GlState::BlendFunc(GLenum source, GLenum destination)
{
    if (source == m_blend[0] && destination == m_blend[1])
        return;
    ++m_changes;
    glBlendFunc(source, destination);
    m_blend[0] = source;
    m_blend[1] = destination;
}

void GlState::PolygonMode(GLenum mode)
{
    if (GlEs() || mode == m_polygonMode)
        return;
    ++m_changes;
    GlSetPolygonMode(mode);
    m_polygonMode = mode;
}

void GlState::Scissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const Box box{x, y, width, height};
    if (box == m_scissor)
        return;
    ++m_changes;
    glScissor(x, y, width, height);
    m_scissor = box;
}

void GlState::Viewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    const Box box{x, y, width, height};
    if (box == m_viewport)
        return;
    ++m_changes;
    glViewport(x, y, width, height);
    m_viewport = box;
}

void GlState::ClearColor(float red, float green, float blue, float alpha)
{
    if (m_clearColorKnown && red == m_clearColor[0] && green == m_clearColor[1] &&
        blue == m_clearColor[2] && alpha == m_clearColor[3])
        return;
    ++m_changes;
    glClearColor(red, green, blue, alpha);
    m_clearColor[0] = red;
    m_clearColor[1] = green;
    m_clearColor[2] = blue;
    m_clearColor[3] = alpha;
    m_clearColorKnown = true;
}

void GlState::ClearDepth(float depth)
{
    if (m_clearDepthKnown && depth == m_clearDepth)
        return;
    ++m_changes;
    GlClearDepthTo(depth);
    m_clearDepth = depth;
    m_clearDepthKnown = true;
}

void GlState::ClearStencil(GLint stencil)
{
    if (m_clearStencilKnown && stencil == m_clearStencil)
        return;
    ++m_changes;
    glClearStencil(stencil);
    m_clearStencil = stencil;
    m_clearStencilKnown = true;
}
