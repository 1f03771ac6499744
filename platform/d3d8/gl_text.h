// SPDX-License-Identifier: MIT
// Glyph coverage atlases and the text pass: its own tiny program and vertex array, blending
// coverage x colour over the back buffer whatever the scene's states, each set through the
// device's record of GL state (gl_state.h), so that text drawn frame after frame costs no state
// calls it does not need; the quads' vertices are uploaded only when they change.
#pragma once

#include "platform/d3d8/d3d8_export.h"

#include "gl_api.h"
#include "gl_frame_record.h"
#include "gl_state.h"

#include <map>
#include <vector>

struct HostGlContext;

class GlTextRenderer {
  public:
    // gl is the device's record of its context's state. Every call after Start needs the device's
    // context, context, current. The program is parked with the context as the pipeline's are
    // (gl_pipeline.h).
    explicit GlTextRenderer(GlState *gl) : m_gl(gl) {}
    void Start(const HostGlContext *context) { m_context = context; }
    void Destroy(bool parkProgram);
    static void ForgetParked(const HostGlContext *context);
    unsigned CreateAtlas(int width, int height);
    bool Holds(unsigned atlas, int x, int y, int width, int height) const
    {
        return Find(atlas, x, y, width, height) != nullptr;
    }
    // The part of the atlas that this coverage changes, with a quarter texel's room around it;
    // false when it changes nothing, or the rectangle is not in the atlas.
    bool ChangedArea(unsigned atlas, int x, int y, int width, int height,
                     const std::uint8_t *coverage, GlAtlasArea *area) const;
    bool UpdateAtlas(unsigned atlas, int x, int y, int width, int height,
                     const std::uint8_t *coverage);
    void DestroyAtlas(unsigned atlas);
    // Quads in back-buffer pixels (origin top-left) of a back buffer width x height, into a
    // framebuffer that holds its rows top first or bottom first.
    HRESULT Draw(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                 const RECT &clip, int width, int height, bool topFirst);

  private:
    struct Atlas {
        GLuint name;
        int width;
        int height;
        // What the texture holds, rows top first: an update tells what it changes from this.
        std::vector<std::uint8_t> coverage;
    };
    const Atlas *Find(unsigned atlas, int x, int y, int width, int height) const;

    // Quads whose vertices are in m_vbo already, for a back buffer of that size and row order,
    // and where those start.
    struct Upload {
        std::vector<GlTextQuad> quads;
        int width, height;
        bool topFirst;
        GLint first;
    };

    // The program is started with the first atlas, so that the driver builds it while the font
    // makes its glyphs, and finished at the first draw.
    void StartProgram();
    bool Prepare();
    static std::map<const HostGlContext *, GLuint> &Parked();
    // The first vertex in m_vbo of these quads' vertices: those of one of the last few draws, or
    // put there now.
    GLint Stream(const GlTextQuad *quads, int count, int width, int height, bool topFirst);

    const HostGlContext *m_context = nullptr;
    GlState *m_gl;
    GLuint m_program = 0;
    GLuint m_building = 0; // started, not yet finished
    GLuint m_vao = 0;
    // Vertices stream into m_vbo: each upload writes past the last one, without waiting, and a
    // full buffer is swapped for fresh storage. Rewriting vertices that a queued frame still
    // reads would make Mesa's software renderer wait for that frame first.
    GLuint m_vbo = 0;
    std::size_t m_vboSize = 0; // bytes
    std::size_t m_vboUsed = 0;
    std::vector<Upload> m_uploads; // the latest last, all in m_vbo's current storage
    GLint m_uColor = -1;
    bool m_colorSent = false;
    D3DCOLOR m_color = 0;          // the program's u_color, once sent
    std::vector<float> m_vertices; // kept between draws: no allocation per frame
    std::map<unsigned, Atlas> m_atlases;
    unsigned m_next = 1;
};
