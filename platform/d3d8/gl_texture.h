// SPDX-License-Identifier: MIT
// A texture made from decoded levels (by the D3DX loader), sampled by stage 0.
#pragma once

#include "gl_device.h"
#include "platform/d3d8/d3d8_export.h"

#include <vector>

class GlTexture final : public GlCounted<IDirect3DTexture8, HookObject::kTexture>,
                        public GlDeviceResource {
  public:
    DWORD GetLevelCount() override { return static_cast<DWORD>(m_sizes.size()); }
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC *desc) override;

  private:
    friend class GlDeviceResource;
    friend HRESULT GlCreateTexture(IDirect3DDevice8 *, D3DFORMAT,
                                   const std::vector<GlTextureLevel> &, IDirect3DTexture8 **);
    GlTexture(GlDevice *device, D3DFORMAT format)
        : GlDeviceResource(device, GlResource::kTexture), m_format(format)
    {
    }
    ~GlTexture() override { Leave(); }

    struct Size {
        int width;
        int height;
    };

    D3DFORMAT m_format;
    std::vector<Size> m_sizes;
};
