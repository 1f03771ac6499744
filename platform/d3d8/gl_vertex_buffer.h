// SPDX-License-Identifier: MIT
// A vertex buffer: a GL buffer with a CPU copy that Lock hands out and Unlock uploads.
#pragma once

#include "gl_device.h"

#include <vector>

class GlVertexBuffer final : public GlCounted<IDirect3DVertexBuffer8, HookObject::kVertexBuffer>,
                             public GlDeviceResource {
  public:
    static HRESULT Create(GlDevice *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer8 **buffer);

    HRESULT Lock(UINT offset, UINT size, BYTE **data, DWORD flags) override;
    HRESULT Unlock() override;

    bool Locked() const { return m_locked; }
    UINT Length() const { return static_cast<UINT>(m_shadow.size()); }
    const BYTE *Data() const { return m_shadow.data(); } // what was last unlocked

  private:
    friend class GlDeviceResource;
    explicit GlVertexBuffer(GlDevice *device) : GlDeviceResource(device, GlResource::kVertexBuffer)
    {
    }
    ~GlVertexBuffer() override { Leave(); }

    std::vector<BYTE> m_shadow;
    bool m_locked = false;
    UINT m_lockOffset = 0;
    UINT m_lockSize = 0;
    DWORD m_lockFlags = 0;
};
