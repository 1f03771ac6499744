// SPDX-License-Identifier: MIT
// Scenes and draws: Clear, BeginScene/EndScene, the vertex stream and DrawPrimitive.
#include "gl_device.h"

#include "gl_report.h"
#include "gl_text.h"
#include "gl_texture.h"
#include "gl_vertex_buffer.h"
#include "platform/hooks/hooks_export.h"

#include <algorithm>

namespace {

// 0x002 for position, 0x010 for normal and 0x100 for one texture coordinate set give 0x112, the
// single vertex layout accepted here.
const DWORD kFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
// Three position floats, three normal floats and two texture coordinates: 12 + 12 + 8 bytes.
const UINT kFvfSize = 32;

// GL's primitive and the number of vertices primitiveCount of them take; false if unknown.
bool GlPrimitive(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum *mode, unsigned long long *n)
{
    // Widened before the arithmetic so a large count cannot wrap: 1500000000 triangles need
    // 4500000000 vertices, which 32 bits would turn into 205032704.
    const unsigned long long count = primitiveCount;
    switch (type) {
    case D3DPT_POINTLIST:
        *mode = GL_POINTS;
        *n = count;
        return true;
    case D3DPT_LINELIST:
        *mode = GL_LINES;
        *n = 2 * count;
        return true;
    case D3DPT_LINESTRIP:
        *mode = GL_LINE_STRIP;
        *n = count + 1;
        return true;
    case D3DPT_TRIANGLELIST:
        *mode = GL_TRIANGLES;
        *n = 3 * count;
        return true;
    case D3DPT_TRIANGLESTRIP:
        *mode = GL_TRIANGLE_STRIP;
        *n = count + 2;
        return true;
    case D3DPT_TRIANGLEFAN:
        *mode = GL_TRIANGLE_FAN;
        *n = count + 2;
        return true;
    }
    return false;
}

} // namespace

// Every check comes before the first GL call, so a refused clear changes neither the buffers nor
// the front buffer's record. The hook is told of the call even when it is refused.
HRESULT GlDevice::Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil)
{
    HookCall("Clear", {double(count), double(flags), double(color), z, double(stencil)});
    const DWORD known = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    const GlBufferFormats &formats = m_setup.formats;
    if (flags == 0 || (flags & ~known) != 0)
        return GlRefuse(D3DERR_INVALIDCALL, "Clear: unknown flags " + std::to_string(flags));
    if ((flags & D3DCLEAR_ZBUFFER) && !formats.depth)
        return GlRefuse(D3DERR_INVALIDCALL, "Clear: the device has no depth buffer");
    if ((flags & D3DCLEAR_STENCIL) && formats.depthAttach != GL_DEPTH_STENCIL_ATTACHMENT)
        return GlRefuse(D3DERR_INVALIDCALL, "Clear: the device has no stencil buffer");
    if (count > 0 && !rects)
        return GlRefuse(D3DERR_INVALIDCALL, "Clear: a rectangle count without rectangles");
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.0f && z <= 1.0f))
        return GlRefuse(D3DERR_INVALIDCALL, "Clear: depth outside 0..1");

    MakeCurrent();
    m_front.RecordClear(flags, color, z, stencil, count, rects);
    // The same rectangle lies on different GL rows in the window and in an image, so the clear is
    // told which way the rows run.
    m_buffers.Clear(m_gl, count, rects, flags, color, z, stencil, TopFirst());
    return D3D_OK;
}

HRESULT GlDevice::BeginScene()
{
    HookCall("BeginScene", {});
    if (m_inScene)
        return GlRefuse(D3DERR_INVALIDCALL, "BeginScene: a scene is open already");
    m_inScene = true;
    return D3D_OK;
}

HRESULT GlDevice::EndScene()
{
    HookCall("EndScene", {});
    if (!m_inScene)
        return GlRefuse(D3DERR_INVALIDCALL, "EndScene: no scene is open");
    m_inScene = false;
    return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride)
{
    HookCall("SetStreamSource", {double(stream), buffer ? 1.0 : 0.0, double(stride)});
    if (stream != 0)
        return GlRefuse(D3DERR_INVALIDCALL, "SetStreamSource: only stream 0 is supported");
    // The cast gives null for a null buffer as well as for a foreign object; the next check
    // refuses only the foreign one, so passing null unbinds the stream.
    GlVertexBuffer *ours = dynamic_cast<GlVertexBuffer *>(buffer);
    if (buffer && (!ours || !ours->BelongsTo(this)))
        return GlRefuse(D3DERR_INVALIDCALL, "SetStreamSource: not a vertex buffer of this device");
    if (buffer && stride < kFvfSize)
        return GlRefuse(D3DERR_INVALIDCALL, "SetStreamSource: stride " + std::to_string(stride) +
                                                " is shorter than a vertex");
    // No reference is taken here. The pointer is dropped by Forget when the buffer leaves the
    // device, so it must not be kept anywhere Forget does not reach.
    m_stream = ours;
    m_streamStride = stride;
    return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(DWORD handle)
{
    HookCall("SetVertexShader", {double(handle)});
    if (handle != kFvf)
        return GlRefuse(D3DERR_INVALIDCALL, "SetVertexShader: only FVF 0x112 is supported, not " +
                                                std::to_string(handle));
    m_vertexShader = handle;
    return D3D_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    HookCall("DrawPrimitive", {double(type), double(startVertex), double(primitiveCount)});
    if (!m_inScene)
        return GlRefuse(D3DERR_INVALIDCALL, "DrawPrimitive: outside BeginScene/EndScene");
    if (!m_stream || m_vertexShader != kFvf)
        return GlRefuse(D3DERR_INVALIDCALL, "DrawPrimitive: no stream source or vertex shader");
    if (m_stream->Locked())
        return GlRefuse(D3DERR_INVALIDCALL, "DrawPrimitive: the vertex buffer is locked");
    GLenum mode = GL_TRIANGLES;
    unsigned long long vertices = 0;
    if (!GlPrimitive(type, primitiveCount, &mode, &vertices))
        return GlRefuse(D3DERR_INVALIDCALL,
                        "DrawPrimitive: unknown primitive type " + std::to_string(type));
    if (primitiveCount == 0)
        return GlRefuse(D3DERR_INVALIDCALL, "DrawPrimitive: no primitives");
    const unsigned long long end =
        (static_cast<unsigned long long>(startVertex) + vertices - 1) * m_streamStride + kFvfSize;
    if (end > m_stream->Length())
        return GlRefuse(D3DERR_INVALIDCALL, "DrawPrimitive: vertices beyond the buffer");

    MakeCurrent();
    std::string why;
    const GLuint texture = m_texture ? m_texture->Name() : 0;
    if (!m_pipeline.Apply(m_stream->Name(), m_streamStride, texture, &why))
        return GlRefuse(D3DERR_DRIVERINTERNALERROR, "DrawPrimitive: " + why);
    const GLint first = static_cast<GLint>(startVertex);
    const GLsizei count = static_cast<GLsizei>(vertices);
    m_front.RecordDraw(m_stream->Name(), m_streamStride, texture, mode, first, count);
    if (GlEs() && GlEsDraw::Needed(m_pipeline.Current(), mode))
        m_esDraw.Draw(m_pipeline, texture, m_stream->Data(), m_streamStride, mode, first, count);
    else
        glDrawArrays(mode, first, count);
    return D3D_OK;
}

HRESULT GlDevice::DrawText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                           const RECT &clip)
{
    const HRESULT result = m_text.Draw(atlas, quads, count, color, clip, m_buffers.Width(),
                                       m_buffers.Height(), TopFirst());
    // Recorded only once drawn: failed or empty text leaves nothing in the record to repeat.
    if (result == D3D_OK && count > 0)
        m_front.RecordText(atlas, quads, count, color, clip);
    return result;
}
