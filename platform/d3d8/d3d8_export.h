// SPDX-License-Identifier: MIT
// What the D3DX part uses of the OpenGL device: textures from decoded pixels, text drawn over the
// back buffer without touching the scene's states, and the reference count of every object.
#pragma once

#include "platform/d3d8.h"
#include "platform/hooks/hooks_export.h"

#include <cstdint>
#include <vector>

// One mip level: width x height pixels, 3 bytes each (R, G, B), top row first, rows packed.
struct GlTextureLevel {
    int width;
    int height;
    std::vector<std::uint8_t> rgb;
};

// AddRef and Release for an object of the interface: the last Release logs the kind of object it
// frees and deletes it.
template <typename Interface, HookObject kKind> class GlCounted : public Interface {
  public:
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        if (--m_refs > 0)
            return m_refs;
        HookCall("Release", {double(kKind)});
        delete this;
        return 0;
    }

  protected:
    ~GlCounted() override = default;

  private:
    ULONG m_refs = 1;
};

// True when the device is one of ours (made by CreateDevice) and still alive.
bool GlIsDevice(IDirect3DDevice8 *device);
int GlMaxTextureSize(IDirect3DDevice8 *device);
// True while the device's frames are drawn straight into its window (shown at their own size),
// false while they go through its back-buffer images.
bool GlDrawsIntoWindow(IDirect3DDevice8 *device);
// The screen's pixels per back-buffer pixel that the device draws at (1 but on a high-DPI
// screen): its images, its viewport and its text are that much larger than the back buffer the
// caller asked for, so the picture is as sharp as the screen. 1 for anything not a live device.
float GlDeviceScale(IDirect3DDevice8 *device);
// The screen's pixel a back-buffer coordinate falls on, at the device's scale.
int GlScaled(float scale, int value);

// A texture from a chain of levels, level 0 first, each half the size of the one before
// (rounded down, at least 1), down to 1 x 1 or stopping earlier (a shorter chain samples only the
// levels given). format is D3DFMT_R8G8B8 or D3DFMT_X8R8G8B8.
HRESULT GlCreateTexture(IDirect3DDevice8 *device, D3DFORMAT format,
                        const std::vector<GlTextureLevel> &levels, IDirect3DTexture8 **texture);

// An 8-bit coverage atlas for glyphs, named by a nonzero handle.
unsigned GlCreateCoverageAtlas(IDirect3DDevice8 *device, int width, int height);
void GlUpdateCoverageAtlas(IDirect3DDevice8 *device, unsigned atlas, int x, int y, int width,
                           int height, const std::uint8_t *coverage);
void GlDestroyCoverageAtlas(IDirect3DDevice8 *device, unsigned atlas);

// A glyph rectangle in the device's pixels (origin top-left: the back buffer's pixels times
// GlDeviceScale) with its atlas coordinates (0..1).
struct GlTextQuad {
    float x0, y0, x1, y1;
    float u0, v0, u1, v1;
};

// Blends the quads' coverage in colour (its alpha scales the coverage) over the back buffer,
// clipped to clip (the device's pixels); afterwards every scene state is as it was.
HRESULT GlDrawText(IDirect3DDevice8 *device, unsigned atlas, const GlTextQuad *quads, int count,
                   D3DCOLOR color, const RECT &clip);
