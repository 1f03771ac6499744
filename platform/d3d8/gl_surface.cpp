// SPDX-License-Identifier: MIT
#include "gl_surface.h"

#include "gl_device.h"

#include "gl_report.h"
#include "platform/hooks/hooks_export.h"

#include <cstring>
#include <new>

namespace {

const UINT kLargestSurface = 16384;

} // namespace

HRESULT GlSurface::Create(UINT width, UINT height, D3DFORMAT format, IDirect3DSurface8 **surface)
{
    if (!surface)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateImageSurface: no place for the surface");
    *surface = nullptr;
    if (format != D3DFMT_A8R8G8B8)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateImageSurface: only A8R8G8B8 is supported, not " +
                                                std::to_string(format));
    if (width == 0 || height == 0 || width > kLargestSurface || height > kLargestSurface)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateImageSurface: impossible size " +
                                                std::to_string(width) + " x " +
                                                std::to_string(height));
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 4;
    std::unique_ptr<BYTE[]> pixels(new (std::nothrow) BYTE[bytes]);
    if (!pixels)
        return E_OUTOFMEMORY;
    GlSurface *made = new (std::nothrow) GlSurface(width, height, std::move(pixels));
    if (!made)
        return E_OUTOFMEMORY;
    *surface = made;
    return D3D_OK;
}

HRESULT GlSurface::GetDesc(D3DSURFACE_DESC *desc)
{
    if (!desc)
        return GlRefuse(D3DERR_INVALIDCALL, "GetDesc: no place for the description");
    desc->Format = D3DFMT_A8R8G8B8;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = 0;
    desc->Pool = D3DPOOL_SYSTEMMEM;
    desc->Size = m_width * m_height * 4;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

HRESULT GlSurface::LockRect(D3DLOCKED_RECT *locked, const RECT *rect, DWORD flags)
{
    (void)flags; // reading and writing are the same for memory of our own
    if (HookFail(HookFault::kLockRect))
        return D3DERR_INVALIDCALL;
    if (!locked)
        return GlRefuse(D3DERR_INVALIDCALL, "LockRect: no place for the result");
    if (m_locked)
        return GlRefuse(D3DERR_INVALIDCALL, "LockRect: the surface is locked already");
    LONG left = 0;
    LONG top = 0;
    if (rect) {
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right ||
            rect->top >= rect->bottom || rect->right > static_cast<LONG>(m_width) ||
            rect->bottom > static_cast<LONG>(m_height))
            return GlRefuse(D3DERR_INVALIDCALL, "LockRect: rectangle outside the surface");
        left = rect->left;
        top = rect->top;
    }
    if (!m_written) {
        std::memset(m_pixels.get(), 0, static_cast<std::size_t>(m_width) * m_height * 4);
        m_written = true;
    }
    m_locked = true;
    locked->Pitch = static_cast<INT>(m_width * 4);
    locked->pBits = m_pixels.get() + (static_cast<std::size_t>(top) * m_width + left) * 4;
    return D3D_OK;
}

HRESULT GlSurface::UnlockRect()
{
    if (!m_locked)
        return GlRefuse(D3DERR_INVALIDCALL, "UnlockRect: the surface is not locked");
    m_locked = false;
    return D3D_OK;
}

HRESULT GlDevice::CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                     IDirect3DSurface8 **surface)
{
    HookCall("CreateImageSurface", {double(width), double(height), double(format)});
    if (surface)
        *surface = nullptr;
    if (HookFail(HookFault::kCreateImageSurface))
        return E_OUTOFMEMORY;
    return GlSurface::Create(width, height, format, surface);
}
