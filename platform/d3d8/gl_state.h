// SPDX-License-Identifier: MIT
// The GL state last sent in the device's context, so that a call that would change nothing is not
// made: each frame's draws, text and present pass set what they depend on through this, and GL
// hears only of what differs from the last frame (on WebGL every call costs a trip through
// JavaScript). Code that sets such state behind its back (uploads, a context taken over, a
// deleted name that GL may hand out again) calls Forget or ForgetTextures, and the next call of
// that kind goes to GL again. The scissor test is left off between calls: clears and blits
// depend on it.
#pragma once

#include "gl_api.h"

// Each user of textures keeps its own unit, so that a frame binds nothing twice.
constexpr GLuint kSceneUnit = 0;   // the stage's texture, filtered by the pipeline's sampler
constexpr GLuint kTextUnit = 1;    // glyph atlases, filtered as they are made
constexpr GLuint kPresentUnit = 2; // the back image the present pass shows

class GlState {
  public:
    enum Flag { kDepthTest, kCullFace, kBlend, kScissorTest, kFlags };

    void Forget()
    {
        const unsigned changes = m_changes + 1;
        *this = GlState();
        m_changes = changes;
    }
    // Moves on whenever a call went to GL or the record was forgotten: a user that finds it where
    // it left it knows that everything it set is still set.
    unsigned Changes() const { return m_changes; }
    // Textures were bound on the active unit: every unit's binding and the active unit are unknown.
    void ForgetTextures();

    void UseProgram(GLuint program);
    void BindVertexArray(GLuint array);
    void BindTexture(GLuint unit, GLuint texture);
    // Binds texture on unit and makes that unit the active one, for calls that change the
    // texture bound there.
    void EditTexture(GLuint unit, GLuint texture);
    void BindSampler(GLuint unit, GLuint sampler);
    void Set(Flag flag, bool on);
    void DepthFunc(GLenum func);
    void DepthMask(bool write);
    // Back faces culled, front faces wound as mode (GL_CW or GL_CCW).
    void FrontFace(GLenum mode);
    void BlendFunc(GLenum source, GLenum destination);
    void PolygonMode(GLenum mode); // desktop only; ES draws lines and points itself
    void Scissor(GLint x, GLint y, GLsizei width, GLsizei height);
    void Viewport(GLint x, GLint y, GLsizei width, GLsizei height);
    void ClearColor(float red, float green, float blue, float alpha);
    void ClearDepth(float depth);
    void ClearStencil(GLint stencil);

  private:
    static constexpr GLuint kUnits = 3;
    static constexpr GLuint kUnknown = ~0u;

    struct Box {
        GLint x = -1, y = -1;
        GLsizei width = -1, height = -1;
        bool operator==(const Box &other) const
        {
            return x == other.x && y == other.y && width == other.width && height == other.height;
        }
    };

    unsigned m_changes = 0;
    GLuint m_program = kUnknown;
    GLuint m_array = kUnknown;
    GLuint m_activeUnit = kUnknown;
    GLuint m_texture[kUnits] = {kUnknown, kUnknown, kUnknown};
    GLuint m_sampler[kUnits] = {kUnknown, kUnknown, kUnknown};
    int m_flags[kFlags] = {-1, -1, -1, -1};
    GLenum m_depthFunc = 0;
    int m_depthMask = -1;
    GLenum m_frontFace = 0;
    GLenum m_blend[2] = {0, 0};
    GLenum m_polygonMode = 0;
    Box m_scissor;
    Box m_viewport;
    bool m_clearColorKnown = false;
    float m_clearColor[4] = {0, 0, 0, 0};
    bool m_clearDepthKnown = false;
    float m_clearDepth = 0;
    bool m_clearStencilKnown = false;
    GLint m_clearStencil = 0;
};
