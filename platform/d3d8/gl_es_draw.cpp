#include "gl_es_draw.h"

#include <cstring>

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

} // namespace

bool GlEsDraw::Needed(const GlPipeline::State &state, GLenum mode)
{
    const bool triangles =
        mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
    if (triangles && state.raster.fillMode != GL_FILL)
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
    const D3DMATRIX wvp = GlMultiply(GlMultiply(state.world, state.view), state.projection);
    for (const GlTriangle &t : triangles) {
        if (GlCulled(state.raster.cullMode, GlToClip(wvp, vertices, stride, t.a),
                     GlToClip(wvp, vertices, stride, t.b), GlToClip(wvp, vertices, stride, t.c)))
            continue;
        if (fill == GL_POINT) {
            indices->insert(indices->end(), {t.a, t.b, t.c});
            continue;
        }
        // The two edges that meet at the flat corner end there; the third cannot.
        const GLuint others[2] = {t.first == t.a ? t.b : t.a, t.first == t.c ? t.b : t.c};
        indices->insert(indices->end(),
                        {others[0], t.first, others[1], t.first, others[0], others[1]});
    }
    return fill == GL_POINT ? GL_POINTS : GL_LINES;
}

void GlEsDraw::Draw(const GlPipeline::State &state, const std::uint8_t *vertices, unsigned stride,
                    GLenum mode, GLint first, GLsizei count)
{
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
    m_buffer = 0;
    m_indices.clear();
}
