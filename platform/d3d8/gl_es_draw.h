// SPDX-License-Identifier: MIT
// Drawing on OpenGL ES 3.0 (WebGL 2), which has no polygon modes and takes a flat primitive's
// colour from its last vertex where the desktop path, like Direct3D, takes the first. There the
// device draws such primitives from index lists made here: the edges (wireframe) or corners
// (point fill) of the triangles that Direct3D's culling keeps, culled on the CPU because GL does
// not cull lines or points; and for flat shading each primitive's vertices turned, winding kept,
// so that the one the desktop takes comes last. A flat wireframe or point fill cannot be drawn
// from the draw's own vertices, since a triangle's third edge does not touch its flat corner and
// each corner is a point of its own: it is drawn from copies of them that carry the flat
// corner's normal. Only the desktop's way of drawing is used elsewhere; solid, smooth-shaded
// draws never come here.
#pragma once

#include "gl_api.h"
#include "gl_pipeline.h"

#include <cstdint>
#include <vector>

class GlEsDraw {
  public:
    // Whether a draw of mode with these states needs an index list on ES.
    static bool Needed(const GlPipeline::State &state, GLenum mode);
    // The index list for glDrawArrays(mode, first, count) with these states, and the mode to draw
    // it with; vertices are the buffer's bytes, positions first in every stride bytes.
    static GLenum Indices(const GlPipeline::State &state, const std::uint8_t *vertices,
                          unsigned stride, GLenum mode, GLint first, GLsizei count,
                          std::vector<GLuint> *indices);

    // Whether a draw is a flat wireframe or point fill, drawn from copies of its vertices.
    static bool FromCopies(const GlPipeline::State &state, GLenum mode);
    // Those copies, in the order to draw them as the mode given back (lines or points), each
    // kCopyStride bytes of FVF 0x112: the edges (two vertices each) or corners of the triangles
    // that Direct3D's culling keeps, where every line's last vertex and every point carries the
    // normal of its triangle's flat corner, the one input their colour is made of.
    static constexpr unsigned kCopyStride = 32;
    static GLenum Copies(const GlPipeline::State &state, const std::uint8_t *vertices,
                         unsigned stride, GLenum mode, GLint first, GLsizei count,
                         std::vector<std::uint8_t> *copies);

    // Draws as the desktop's glDrawArrays(mode, first, count) from vbo would, with the pipeline
    // applied to vbo; vertices are its bytes.
    void Draw(GlPipeline &pipeline, GLuint texture, const std::uint8_t *vertices, unsigned stride,
              GLenum mode, GLint first, GLsizei count);
    // Needs the device's context current.
    void Destroy();

  private:
    GLuint m_buffer = 0;
    GLuint m_copyBuffer = 0;
    std::vector<GLuint> m_indices;
    std::vector<std::uint8_t> m_copies;
};
