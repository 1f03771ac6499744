// SPDX-License-Identifier: MIT
// Presentation: Present, the display mode, and reading the front buffer back.
#include "gl_device.h"

#include "gl_direct3d.h"
#include "gl_letterbox.h"
#include "gl_report.h"
#include "gl_shader.h"
#include "gl_surface.h"
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"
#include "platform/win32/win32_export.h"

#include <algorithm>
#include <cstring>

HRESULT GlDevice::Present(const RECT *source, const RECT *destination, HWND overrideWindow,
                          const RGNDATA *dirtyRegion)
{
    HookCall("Present", {});
    if (source || destination || overrideWindow || dirtyRegion)
        return GlRefuse(D3DERR_INVALIDCALL, "Present: rectangles, another window and dirty "
                                            "regions are not supported");
    if (m_inScene)
        return GlRefuse(D3DERR_INVALIDCALL, "Present: inside BeginScene/EndScene");

    MakeCurrent();
    int drawableWidth = 0, drawableHeight = 0;
    WinHeldDrawableSize(m_setup.presentWindow, &drawableWidth, &drawableHeight);
    const GlPresent plan = m_front.PlanPresent(drawableWidth, drawableHeight);
    if (GlShownFromWindow(plan)) {
        HookFrame shown;
        if (HookKeepsFrames())
            shown = m_front.ReadWindow();
        m_front.TakeFrame(plan);
        // The offscreen driver's swap does not flush: the next frame's clear would drop this.
        if (m_offscreen)
            glFlush();
        HostSwapWindow(m_setup.window);
        GlReleaseCompilerIfUsed();
        m_front.BeginFrame(drawableWidth, drawableHeight, true);
        HookPresented(m_setup.presentWindow, [&shown] { return shown; });
        return D3D_OK;
    }
    // Shown from the back image, scaled to the window: a frame drawn there, or one drawn into a
    // window that changed size during the frame.
    m_front.TakeFrame(plan);
    const int width = m_buffers.Width();
    const int height = m_buffers.Height();
    // Where the desktop keeps its mode in full screen, the picture keeps its shape.
    const GlLetterbox box = GlPlaceInDrawable(drawableWidth, drawableHeight, width, height,
                                              m_fullScreen && !m_modeChanged);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only the bars are cleared, and a picture shown at its own size needs no filtering: a pass
    // over the whole window per frame would cost each.
    if (box.barCount > 0) {
        m_gl.Set(GlState::kScissorTest, true);
        m_gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        for (int i = 0; i < box.barCount; ++i) {
            const GlLetterbox::Bar &bar = box.bars[i];
            m_gl.Scissor(bar.x, bar.y, bar.width, bar.height);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        m_gl.Set(GlState::kScissorTest, false);
    }
    const bool sameSize = box.x1 - box.x0 == width && box.y1 - box.y0 == height;
    // Same bytes, same size, rows both top first in memory (the y flip is GL's only): drivers
    // copy this without drawing. Mesa's software renderer makes that copy at once, waiting for the
    // frame, where the drawing pass joins the queue; the wait is free on a window, whose swap
    // waits for the frame anyway, but not on an offscreen surface, whose swap waits for nothing.
    if (sameSize && m_buffers.WindowOrder() && !m_offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_buffers.BackImage());
        glBlitFramebuffer(0, 0, width, height, box.x0, box.y1, box.x1, box.y0, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    } else {
        std::string why;
        const bool drawn = m_present.Draw(m_gl, m_buffers.BackTexture(), !sameSize, box.x0, box.y0,
                                          box.x1, box.y1, &why);
        m_gl.Viewport(0, 0, width, height);
        if (!drawn)
            return GlRefuse(D3DERR_DRIVERINTERNALERROR, "Present: " + why);
    }
    HostSwapWindow(m_setup.window);
    GlReleaseCompilerIfUsed();
    m_buffers.Swap();
    m_front.BeginFrame(drawableWidth, drawableHeight, false);
    HookPresented(m_setup.presentWindow, [this] { return ReadPresented(); });
    return D3D_OK;
}

HRESULT GlDevice::GetDisplayMode(D3DDISPLAYMODE *mode)
{
    HookCall("GetDisplayMode", {});
    if (HookFail(HookFault::kGetDisplayMode))
        return D3DERR_NOTAVAILABLE;
    if (!mode)
        return GlRefuse(D3DERR_INVALIDCALL, "GetDisplayMode: no place for the mode");
    *mode = ShownMode();
    return D3D_OK;
}

// The screen's pixels, so that a screenshot holds what the screen shows: on a high-DPI screen the
// desktop and the picture are larger than the sizes the program works in.
D3DDISPLAYMODE GlDevice::ShownMode() const
{
    D3DDISPLAYMODE mode = GlDesktopMode();
    if (!m_fullScreen) {
        mode.Width = static_cast<UINT>(GlScaled(m_screenScale, static_cast<int>(mode.Width)));
        mode.Height = static_cast<UINT>(GlScaled(m_screenScale, static_cast<int>(mode.Height)));
        return mode;
    }
    const D3DPRESENT_PARAMETERS &p = m_setup.parameters;
    mode.Width = static_cast<UINT>(m_buffers.Width());
    mode.Height = static_cast<UINT>(m_buffers.Height());
    if (p.FullScreen_RefreshRateInHz)
        mode.RefreshRate = p.FullScreen_RefreshRateInHz;
    mode.Format = p.BackBufferFormat;
    return mode;
}

HRESULT GlDevice::GetFrontBuffer(IDirect3DSurface8 *destination)
{
    HookCall("GetFrontBuffer", {});
    if (HookFail(HookFault::kGetFrontBuffer))
        return D3DERR_INVALIDCALL;
    const D3DDISPLAYMODE mode = ShownMode();
    GlSurface *surface = dynamic_cast<GlSurface *>(destination);
    if (!surface || surface->Width() != mode.Width || surface->Height() != mode.Height)
        return GlRefuse(D3DERR_INVALIDCALL, "GetFrontBuffer: the surface must be an A8R8G8B8 "
                                            "image surface of the display mode's size");
    if (surface->Locked())
        return GlRefuse(D3DERR_INVALIDCALL, "GetFrontBuffer: the surface is locked");

    const int modeWidth = static_cast<int>(mode.Width);
    const int modeHeight = static_cast<int>(mode.Height);
    BYTE *pixels = surface->Pixels();
    MakeCurrent();
    // The renderer's threads start on the frame's draws so far while this thread reads, converts
    // and writes the screenshot, instead of at Present.
    glFlush();
    int left = 0, top = 0, shownWidth = modeWidth, shownHeight = modeHeight;
    if (!m_fullScreen) {
        RECT client{};
        if (HostClientScreenRect(WinHostWindow(m_setup.presentWindow), &client)) {
            // The window's drawable is what the screen shows of it, in the screen's pixels.
            left = GlScaled(m_screenScale, client.left);
            top = GlScaled(m_screenScale, client.top);
            if (m_screenScale == 1.0f && m_scale == 1.0f) {
                shownWidth = std::max<int>(0, client.right - client.left);
                shownHeight = std::max<int>(0, client.bottom - client.top);
            } else {
                WinHeldDrawableSize(m_setup.presentWindow, &shownWidth, &shownHeight);
            }
        } else {
            shownWidth = shownHeight = 0;
        }
    }
    // The part of the display the frame covers; in a window the rest of the desktop is black.
    const int x0 = std::clamp(left, 0, modeWidth), x1 = std::clamp(left + shownWidth, 0, modeWidth);
    const int y0 = std::clamp(top, 0, modeHeight),
              y1 = std::clamp(top + shownHeight, 0, modeHeight);
    const std::uint32_t black = 0xFF000000; // an A8R8G8B8 value
    auto fill = [&](int y, int from, int to) {
        std::uint32_t *row =
            reinterpret_cast<std::uint32_t *>(pixels) + static_cast<std::size_t>(y) * modeWidth;
        std::fill(row + from, row + to, black);
    };
    for (int y = 0; y < modeHeight; ++y) {
        if (y < y0 || y >= y1 || x0 >= x1) {
            fill(y, 0, modeWidth);
        } else {
            fill(y, 0, x0);
            fill(y, x1, modeWidth);
        }
    }
    surface->Written();
    if (x0 >= x1 || y0 >= y1)
        return D3D_OK;

    // A8R8G8B8 values are B, G, R, A bytes in a little-endian machine's memory, the images' own
    // order: rows are copied as they are, alpha made opaque.
    m_front.UpdateFrontImageForReading();
    m_front.NoteRead();
    if (shownWidth == m_buffers.Width() && shownHeight == m_buffers.Height() && x0 == left &&
        x1 == left + shownWidth && y0 == top && y1 == top + shownHeight) {
        // Shown whole at its own size: straight into place.
        m_buffers.ReadFrontInto(
            GL_BGRA, pixels + (static_cast<std::size_t>(top) * modeWidth + left) * 4, modeWidth);
    } else {
        const std::vector<std::uint8_t> bgra =
            m_buffers.ReadFront(shownWidth, shownHeight, GL_BGRA);
        for (int y = y0; y < y1; ++y)
            std::memcpy(pixels + (static_cast<std::size_t>(y) * modeWidth + x0) * 4,
                        &bgra[(static_cast<std::size_t>(y - top) * shownWidth + (x0 - left)) * 4],
                        static_cast<std::size_t>(x1 - x0) * 4);
    }
    BindRenderTarget();
    m_gl.ForgetTextures(); // a scaled read binds an image of its own
    for (int y = y0; y < y1; ++y) {
        std::uint32_t *row =
            reinterpret_cast<std::uint32_t *>(pixels) + static_cast<std::size_t>(y) * modeWidth;
        for (int x = x0; x < x1; ++x)
            row[x] |= black;
    }
    return D3D_OK;
}
