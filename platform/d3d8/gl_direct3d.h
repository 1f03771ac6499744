// The Direct3D object: the one adapter's display mode and device creation.
#pragma once

#include "platform/d3d8.h"

class GlDirect3D final : public IDirect3D8 {
  public:
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS *parameters, IDirect3DDevice8 **device) override;

  private:
    ~GlDirect3D() override = default;
    ULONG m_refs = 1;
};

// The desktop's mode as the host reports it (16 bits: R5G6B5, otherwise X8R8G8B8).
D3DDISPLAYMODE GlDesktopMode();
