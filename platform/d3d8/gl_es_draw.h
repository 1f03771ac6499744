// Drawing on OpenGL ES 3.0 (WebGL 2), which has no polygon modes and takes a flat primitive's
// colour from its last vertex where the desktop path, like Direct3D, takes the first. There the
// device draws such primitives from index lists made here: the edges (wireframe) or corners
// (point fill) of the triangles that Direct3D's culling keeps, culled on the CPU because GL does
// not cull lines or points; and for flat shading each primitive's vertices turned, winding kept,
// so that the one the desktop takes comes last. Only the desktop's way of drawing is used
// elsewhere; solid, smooth-shaded draws never come here.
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

    // Draws as the desktop's glDrawArrays(mode, first, count) would, with the pipeline applied.
    void Draw(const GlPipeline::State &state, const std::uint8_t *vertices, unsigned stride,
              GLenum mode, GLint first, GLsizei count);
    // Needs the device's context current.
    void Destroy();

  private:
    GLuint m_buffer = 0;
    std::vector<GLuint> m_indices;
};
