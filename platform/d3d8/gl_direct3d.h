// SPDX-License-Identifier: MIT
// The Direct3D object: the one adapter's display mode and device creation.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_export.h"

class GlDirect3D final : public GlCounted<IDirect3D8, HookObject::kDirect3D> {
  public:
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS *parameters, IDirect3DDevice8 **device) override;

  private:
    ~GlDirect3D() override = default;
};

// The desktop's mode as the host reports it (16 bits: R5G6B5, otherwise X8R8G8B8).
D3DDISPLAYMODE GlDesktopMode();
