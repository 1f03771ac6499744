// SPDX-License-Identifier: MIT
// A vertex buffer: a GL buffer with a CPU copy that Lock hands out and Unlock uploads.
#pragma once

#include "gl_device.h"

#include <vector>

class GlVertexBuffer final : public GlCounted<IDirect3DVertexBuffer8, HookObject::kVertexBuffer>,
                             public GlDeviceChild {
  public:
    static HRESULT Create(GlDevice *device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                          IDirect3DVertexBuffer8 **buffer);

    HRESULT Lock(UINT offset, UINT size, BYTE **data, DWORD flags) override;
    HRESULT Unlock() override;
    void Orphan() override;

    bool BelongsTo(const GlDevice *device) const { return m_device == device; }
    bool Locked() const { return m_locked; }
    UINT Length() const { return static_cast<UINT>(m_shadow.size()); }
    GLuint Name() const { return m_name; }
    const BYTE *Data() const { return m_shadow.data(); } // what was last unlocked

  private:
    GlVertexBuffer(GlDevice *device) : m_device(device) {}
    ~GlVertexBuffer() override;

    GlDevice *m_device;
    GLuint m_name = 0;
    std::vector<BYTE> m_shadow;
    bool m_locked = false;
    UINT m_lockOffset = 0;
    UINT m_lockSize = 0;
    DWORD m_lockFlags = 0;
};
