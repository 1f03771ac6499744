// SPDX-License-Identifier: MIT
#include "gl_es_draw.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct GlTriangle {
    GLuint a, b, c; // in GL's order, which gives the winding
    GLuint first;   // the vertex the desktop's flat shading takes
};

// The triangles of a draw, as GL assembles them with its first-vertex convention.
std::vector<GlTriangle> GlTriangles(GLenum mode, GLuint first, GLuint count)
{
    std::vector<GlTriangle> triangles;
    if (mode == GL_TRIANGLES) {
        for (GLuint i = 0; i + 3 <= count; i += 3)
            triangles.push_back({first + i, first + i + 1, first + i + 2, first + i});
    } else if (mode == GL_TRIANGLE_STRIP) {
        for (GLuint i = 0; i + 3 <= count; ++i) {
            const GLuint v = first + i;
            if (i % 2 == 0)
                triangles.push_back({v, v + 1, v + 2, v});
            else
                triangles.push_back({v + 1, v, v + 2, v});
        }
    } else if (mode == GL_TRIANGLE_FAN) {
        for (GLuint i = 0; i + 3 <= count; ++i)
            triangles.push_back({first, first + i + 1, first + i + 2, first + i + 1});
    }
    return triangles;
}

struct GlClip {
    float x, y, w;
};

GlClip GlToClip(const D3DMATRIX &m, const std::uint8_t *vertices, unsigned stride, GLuint index)
{
    float p[3];
    std::memcpy(p, vertices + static_cast<std::size_t>(index) * stride, sizeof p);
    GlClip c;
    c.x = p[0] * m.m[0][0] + p[1] * m.m[1][0] + p[2] * m.m[2][0] + m.m[3][0];
    c.y = p[0] * m.m[0][1] + p[1] * m.m[1][1] + p[2] * m.m[2][1] + m.m[3][1];
    c.w = p[0] * m.m[0][3] + p[1] * m.m[1][3] + p[2] * m.m[2][3] + m.m[3][3];
    return c;
}

// Direct3D culls by the winding on its screen. The determinant of the clip-space x, y, w has the
// sign of the triangle's area in normalised coordinates, which run up the screen as clip space
// does, wherever the corners lie in front of the eye, and keeps the meaning where they do not:
// positive is counter-clockwise on the screen.
bool GlCulled(D3DCULL cull, const GlClip &p, const GlClip &q, const GlClip &r)
{
    if (cull == D3DCULL_NONE)
        return false;
    const double det = double(p.x) * (double(q.y) * r.w - double(r.y) * q.w) -
                       double(p.y) * (double(q.x) * r.w - double(r.x) * q.w) +
                       double(p.w) * (double(q.x) * r.y - double(r.x) * q.y);
    return cull == D3DCULL_CCW ? det > 0.0 : det < 0.0;
}

bool GlIsTriangles(GLenum mode)
{
    return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
}

// The triangles of a draw that Direct3D's culling keeps.
std::vector<GlTriangle> GlKeptTriangles(const GlPipeline::State &state,
                                        const std::uint8_t *vertices, unsigned stride, GLenum mode,
                                        GLint first, GLsizei count)
{
    std::vector<GlTriangle> kept =
        GlTriangles(mode, static_cast<GLuint>(first), static_cast<GLuint>(count));
    const D3DMATRIX wvp = GlMultiply(GlMultiply(state.world, state.view), state.projection);
    kept.erase(std::remove_if(kept.begin(), kept.end(),
                              [&](const GlTriangle &t) {
                                  return GlCulled(state.raster.cullMode,
                                                  GlToClip(wvp, vertices, stride, t.a),
                                                  GlToClip(wvp, vertices, stride, t.b),
                                                  GlToClip(wvp, vertices, stride, t.c));
                              }),
               kept.end());
    return kept;
}

} // namespace

bool GlEsDraw::Needed(const GlPipeline::State &state, GLenum mode)
{
    if (GlIsTriangles(mode) && state.raster.fillMode != GL_FILL)
        return true;
    return state.flat && mode != GL_POINTS;
}

GLenum GlEsDraw::Indices(const GlPipeline::State &state, const std::uint8_t *vertices,
                         unsigned stride, GLenum mode, GLint first, GLsizei count,
                         std::vector<GLuint> *indices)
{
    indices->clear();
    const GLuint from = static_cast<GLuint>(first);
    const GLuint n = static_cast<GLuint>(count);
    if (mode == GL_LINES || mode == GL_LINE_STRIP) {
        // Flat lines: each one backwards.
        const GLuint step = mode == GL_LINES ? 2 : 1;
        for (GLuint i = 0; i + 2 <= n; i += step) {
            indices->push_back(from + i + 1);
            indices->push_back(from + i);
        }
        return GL_LINES;
    }
    const std::vector<GlTriangle> triangles = GlTriangles(mode, from, n);
    const GLenum fill = state.raster.fillMode;
    if (fill == GL_FILL) {
        for (const GlTriangle &t : triangles) {
            // A turn of the corners keeps the winding and puts the flat one last.
            const GLuint turned[3][3] = {{t.b, t.c, t.a}, {t.c, t.a, t.b}, {t.a, t.b, t.c}};
            const int which = t.first == t.a ? 0 : t.first == t.b ? 1 : 2;
            indices->insert(indices->end(), turned[which], turned[which] + 3);
        }
        return GL_TRIANGLES;
    }
    for (const GlTriangle &t : GlKeptTriangles(state, vertices, stride, mode, first, count)) {
        if (fill == GL_POINT) {
            indices->insert(indices->end(), {t.a, t.b, t.c});
            continue;
        }
        indices->insert(indices->end(), {t.a, t.b, t.b, t.c, t.c, t.a});
    }
    return fill == GL_POINT ? GL_POINTS : GL_LINES;
}

bool GlEsDraw::FromCopies(const GlPipeline::State &state, GLenum mode)
{
    return state.flat && state.raster.fillMode != GL_FILL && GlIsTriangles(mode);
}

GLenum GlEsDraw::Copies(const GlPipeline::State &state, const std::uint8_t *vertices,
                        unsigned stride, GLenum mode, GLint first, GLsizei count,
                        std::vector<std::uint8_t> *copies)
{
    // FVF 0x112: the position, the normal, the texture coordinates.
    constexpr std::size_t kNormal = 12, kNormalBytes = 12;
    copies->clear();
    auto add = [&](GLuint vertex, GLuint flat) {
        const std::size_t at = copies->size();
        copies->resize(at + kCopyStride);
        std::memcpy(copies->data() + at, vertices + static_cast<std::size_t>(vertex) * stride,
                    kCopyStride);
        std::memcpy(copies->data() + at + kNormal,
                    vertices + static_cast<std::size_t>(flat) * stride + kNormal, kNormalBytes);
    };
    const bool points = state.raster.fillMode == GL_POINT;
    for (const GlTriangle &t : GlKeptTriangles(state, vertices, stride, mode, first, count)) {
        const GLuint corners[3] = {t.a, t.b, t.c};
        for (int i = 0; i < 3; ++i) {
            if (!points)
                add(corners[i], corners[i]);
            add(corners[(i + 1) % 3], t.first);
        }
    }
    return points ? GL_POINTS : GL_LINES;
}

void GlEsDraw::Draw(GlPipeline &pipeline, GLuint texture, const std::uint8_t *vertices,
                    unsigned stride, GLenum mode, GLint first, GLsizei count)
{
    const GlPipeline::State &state = pipeline.Current();
    if (FromCopies(state, mode)) {
        const GLenum drawn = Copies(state, vertices, stride, mode, first, count, &m_copies);
        if (m_copies.empty())
            return;
        if (!m_copyBuffer)
            glGenBuffers(1, &m_copyBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, m_copyBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_copies.size()), m_copies.data(),
                     GL_STREAM_DRAW);
        // The pipeline's program and states are the draw's already: only the stream changes.
        std::string why;
        if (pipeline.Apply(m_copyBuffer, kCopyStride, texture, &why))
            glDrawArrays(drawn, 0, static_cast<GLsizei>(m_copies.size() / kCopyStride));
        return;
    }
    const GLenum drawn = Indices(state, vertices, stride, mode, first, count, &m_indices);
    if (m_indices.empty())
        return;
    if (!m_buffer)
        glGenBuffers(1, &m_buffer);
    // Bound into the pipeline's vertex array, which nothing else draws indexed from.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m_indices.size() * sizeof(GLuint)), m_indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(drawn, static_cast<GLsizei>(m_indices.size()), GL_UNSIGNED_INT, nullptr);
}

void GlEsDraw::Destroy()
{
    if (m_buffer)
        glDeleteBuffers(1, &m_buffer);
    if (m_copyBuffer)
        glDeleteBuffers(1, &m_copyBuffer);
    m_buffer = m_copyBuffer = 0;
    m_indices.clear();
    m_copies.clear();
}
