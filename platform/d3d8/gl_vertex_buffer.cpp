// SPDX-License-Identifier: MIT
#include "gl_vertex_buffer.h"

#include "gl_report.h"
#include "platform/hooks/hooks_export.h"

#include <new>

namespace {

const DWORD kUsageWriteOnly = 0x8;
const DWORD kUsageDynamic = 0x200;

} // namespace

HRESULT GlVertexBuffer::Create(GlDevice *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8 **buffer)
{
    if (!buffer)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateVertexBuffer: no place for the buffer");
    *buffer = nullptr;
    if (HookFail(HookFault::kCreateVertexBuffer))
        return D3DERR_OUTOFVIDEOMEMORY;
    if (length == 0)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateVertexBuffer: length 0");
    if (fvf != 0 && fvf != (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1))
        return GlRefuse(D3DERR_INVALIDCALL,
                        "CreateVertexBuffer: only FVF 0x112 is supported, not " +
                            std::to_string(fvf));
    if ((usage & ~(kUsageWriteOnly | kUsageDynamic)) != 0)
        return GlRefuse(D3DERR_INVALIDCALL,
                        "CreateVertexBuffer: unsupported usage " + std::to_string(usage));
    if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED && pool != D3DPOOL_SYSTEMMEM)
        return GlRefuse(D3DERR_INVALIDCALL,
                        "CreateVertexBuffer: unknown pool " + std::to_string(pool));

    GlVertexBuffer *made = new (std::nothrow) GlVertexBuffer(device);
    auto fill = [&] { made->m_shadow.assign(length, 0); };
    auto upload = [&] {
        glGenBuffers(1, &made->m_name);
        glBindBuffer(GL_ARRAY_BUFFER, made->m_name);
        glBufferData(GL_ARRAY_BUFFER, length, made->m_shadow.data(), GL_DYNAMIC_DRAW);
        return GlTakeError() == GL_NO_ERROR;
    };
    return Make(made, buffer, fill, upload);
}

HRESULT GlVertexBuffer::Lock(UINT offset, UINT size, BYTE **data, DWORD flags)
{
    HookCall("Lock", {double(offset), double(size), double(flags)});
    if (data)
        *data = nullptr;
    if (HookFail(HookFault::kLock))
        return D3DERR_INVALIDCALL;
    if (!data)
        return GlRefuse(D3DERR_INVALIDCALL, "Lock: no place for the pointer");
    if (!m_device)
        return GlRefuse(D3DERR_INVALIDCALL, "Lock: the buffer's device is gone");
    if (m_locked)
        return GlRefuse(D3DERR_INVALIDCALL, "Lock: the vertex buffer is locked already");
    const UINT length = Length();
    if (size == 0 && offset < length)
        size = length - offset;
    if (offset >= length || size > length - offset)
        return GlRefuse(D3DERR_INVALIDCALL, "Lock: range beyond the vertex buffer");
    m_locked = true;
    m_lockOffset = offset;
    m_lockSize = size;
    m_lockFlags = flags;
    *data = m_shadow.data() + offset;
    return D3D_OK;
}

HRESULT GlVertexBuffer::Unlock()
{
    HookCall("Unlock", {});
    if (!m_locked)
        return GlRefuse(D3DERR_INVALIDCALL, "Unlock: the vertex buffer is not locked");
    m_locked = false;
    if (!m_device)
        return GlRefuse(D3DERR_INVALIDCALL, "Unlock: the buffer's device is gone");
    if (m_lockFlags & D3DLOCK_READONLY)
        return D3D_OK;
    m_device->MakeCurrent();
    m_device->BeforeResourceChange(GlResource::kVertexBuffer, m_name);
    glBindBuffer(GL_ARRAY_BUFFER, m_name);
    glBufferSubData(GL_ARRAY_BUFFER, m_lockOffset, m_lockSize, m_shadow.data() + m_lockOffset);
    return D3D_OK;
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     IDirect3DVertexBuffer8 **buffer)
{
    HookCall("CreateVertexBuffer", {double(length), double(usage), double(fvf), double(pool)});
    return GlVertexBuffer::Create(this, length, usage, fvf, pool, buffer);
}
