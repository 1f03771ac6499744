// SPDX-License-Identifier: MIT
#include "gl_frame_record.h"

#include <algorithm>

void GlFrameRecord::Reset()
{
    m_steps.clear();
    m_states.clear();
    m_rects.clear();
    m_quads.clear();
    m_spoilt = false;
}

bool GlFrameRecord::Replayable(bool hasDepth) const
{
    if (m_spoilt || m_steps.empty())
        return false;
    const Step &first = m_steps.front();
    const DWORD needed = D3DCLEAR_TARGET | (hasDepth ? D3DCLEAR_ZBUFFER : 0);
    return first.kind == Step::kClear && first.count == 0 && (first.flags & needed) == needed;
}

namespace {

// An atlas is sampled at its nearest texel: a quad reads the texels from the one at its rectangle's
// low edge to the one at its high edge, itself only where the edge falls inside it.
bool Meets(const GlTextQuad &quad, const GlAtlasArea &area)
{
    return std::min(quad.u0, quad.u1) < area.u1 && std::max(quad.u0, quad.u1) >= area.u0 &&
           std::min(quad.v0, quad.v1) < area.v1 && std::max(quad.v0, quad.v1) >= area.v0;
}

} // namespace

bool GlFrameRecord::Reads(GlResource kind, GLuint name, const GlAtlasArea *area) const
{
    for (const Step &step : m_steps) {
        if ((kind == GlResource::kVertexBuffer && step.kind == Step::kDraw && step.vbo == name) ||
            (kind == GlResource::kTexture && step.kind == Step::kDraw && step.texture == name))
            return true;
        if (kind != GlResource::kAtlas || step.kind != Step::kText || step.atlas != name)
            continue;
        if (!area)
            return true;
        const GlTextQuad *quads = QuadsOf(step);
        for (std::size_t i = 0; i < step.count; ++i)
            if (Meets(quads[i], *area))
                return true;
    }
    return false;
}

void GlFrameRecord::AddClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                             const D3DRECT *rects)
{
    Step step{Step::kClear};
    step.flags = flags;
    step.color = color;
    step.z = z;
    step.stencil = stencil;
    step.from = m_rects.size();
    step.count = count;
    m_rects.insert(m_rects.end(), rects, rects + count);
    m_steps.push_back(step);
}

void GlFrameRecord::AddDraw(const GlPipeline::State &state, unsigned version, GLuint vbo,
                            unsigned stride, GLuint texture, GLenum mode, GLint first,
                            GLsizei vertices)
{
    if (m_states.empty() || version != m_stateVersion) {
        m_states.push_back(state);
        m_stateVersion = version;
    }
    Step step{Step::kDraw};
    step.state = m_states.size() - 1;
    step.vbo = vbo;
    step.stride = stride;
    step.texture = texture;
    step.mode = mode;
    step.first = first;
    step.vertices = vertices;
    m_steps.push_back(step);
}

void GlFrameRecord::AddText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                            const RECT &clip)
{
    Step step{Step::kText};
    step.atlas = atlas;
    step.color = color;
    step.clip = clip;
    step.from = m_quads.size();
    step.count = static_cast<std::size_t>(count);
    m_quads.insert(m_quads.end(), quads, quads + count);
    m_steps.push_back(step);
}
