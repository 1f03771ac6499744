// SPDX-License-Identifier: MIT
// An image surface: A8R8G8B8 pixels in CPU memory, filled by GetFrontBuffer and read by locking.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_export.h"

#include <memory>

class GlSurface final : public GlCounted<IDirect3DSurface8, HookObject::kSurface> {
  public:
    static HRESULT Create(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8 **surface);

    HRESULT GetDesc(D3DSURFACE_DESC *desc) override;
    HRESULT LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    UINT Width() const { return m_width; }
    UINT Height() const { return m_height; }
    bool Locked() const { return m_locked; }
    BYTE *Pixels() { return m_pixels.get(); } // B, G, R, A; rows top first, 4 * width apart
    // Every pixel has been written; until then a lock finds the surface black.
    void Written() { m_written = true; }

  private:
    GlSurface(UINT width, UINT height, std::unique_ptr<BYTE[]> pixels)
        : m_width(width), m_height(height), m_pixels(std::move(pixels))
    {
    }
    ~GlSurface() override = default;

    UINT m_width;
    UINT m_height;
    std::unique_ptr<BYTE[]> m_pixels;
    bool m_locked = false;
    bool m_written = false; // the pixels are only made black when read before being written
};
