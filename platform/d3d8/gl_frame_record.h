// SPDX-License-Identifier: MIT
// The record of one frame drawn straight into the window: its clears, draws and text, in order,
// with the states each draw used, so that the frame can be drawn once more into an image when
// the front buffer is read. Bookkeeping only: nothing here calls GL.
#pragma once

#include "gl_pipeline.h"
#include "platform/d3d8/d3d8_export.h"

#include "gl_api.h"

#include <cstddef>
#include <vector>

// What a step can read besides the frame's own buffers.
enum class GlResource { kVertexBuffer, kTexture, kAtlas };

// A part of an atlas, in its texture coordinates (0 to 1 across).
struct GlAtlasArea {
    float u0, v0, u1, v1;
};

class GlFrameRecord {
  public:
    struct Step {
        enum Kind { kClear, kDraw, kText } kind;
        // kClear: flags, color, z, stencil and rects[from, from + count). kText: atlas, color,
        // clip and quads[from, from + count).
        DWORD flags = 0;
        D3DCOLOR color = 0;
        float z = 0.0f;
        DWORD stencil = 0;
        unsigned atlas = 0;
        RECT clip{};
        std::size_t from = 0;
        std::size_t count = 0;
        // kDraw: glDrawArrays(mode, first, vertices) from vbo with texture, in states[state].
        std::size_t state = 0;
        GLuint vbo = 0;
        unsigned stride = 0;
        GLuint texture = 0;
        GLenum mode = 0;
        GLint first = 0;
        GLsizei vertices = 0;
    };

    // Forgets the steps, keeping the memory for the next frame.
    void Reset();
    // A resource that the steps read has changed since they ran.
    void Spoil() { m_spoilt = true; }
    // With an area of an atlas: whether a text step samples the atlas there, which a quad whose
    // texture rectangle meets the area may.
    bool Reads(GlResource kind, GLuint name, const GlAtlasArea *area = nullptr) const;
    // The steps alone make the frame: nothing they read changed, and the first one clears the
    // whole colour buffer and, where there is one, the depth buffer.
    bool Replayable(bool hasDepth) const;

    void AddClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                  const D3DRECT *rects);
    // A draw in the pipeline's state, which moves on to a new version at every change: draws in
    // a row of one version share their states.
    void AddDraw(const GlPipeline::State &state, unsigned version, GLuint vbo, unsigned stride,
                 GLuint texture, GLenum mode, GLint first, GLsizei vertices);
    void AddText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                 const RECT &clip);

    const std::vector<Step> &Steps() const { return m_steps; }
    const GlPipeline::State &StateOf(const Step &step) const { return m_states[step.state]; }
    const D3DRECT *RectsOf(const Step &step) const { return m_rects.data() + step.from; }
    const GlTextQuad *QuadsOf(const Step &step) const { return m_quads.data() + step.from; }

  private:
    std::vector<Step> m_steps;
    std::vector<GlPipeline::State> m_states;
    std::vector<D3DRECT> m_rects;
    std::vector<GlTextQuad> m_quads;
    unsigned m_stateVersion = 0; // of m_states.back()
    bool m_spoilt = false;
};
