// Presentation: Present, the display mode, and reading the front buffer back.
#include "gl_device.h"

#include "gl_direct3d.h"
#include "gl_report.h"
#include "gl_surface.h"
#include "platform/hooks/hooks.h"
#include "platform/host/host.h"
#include "platform/win32/win_host.h"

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
    HostDrawableSize(WinHostWindow(m_setup.presentWindow), &drawableWidth, &drawableHeight);
    if (m_front.IntoWindow()) {
        if (m_front.Fits(drawableWidth, drawableHeight)) {
            HookFrame shown;
            if (HookKeepsFrames())
                shown = m_front.ReadWindow();
            m_front.Shown();
            // The offscreen driver's swap does not flush: the next frame's clear would drop this.
            if (m_offscreen)
                glFlush();
            HostSwapWindow(m_setup.window);
            m_front.BeginFrame(drawableWidth, drawableHeight);
            HookPresented(m_setup.presentWindow, [&shown] { return shown; });
            return D3D_OK;
        }
        // The window changed size during the frame: the frame goes into the back image and is
        // shown from there, scaled.
        m_front.IntoBackImage();
    }
    m_buffers.ResolveBack();
    const int width = m_buffers.Width();
    const int height = m_buffers.Height();
    int x0 = 0, y0 = 0, x1 = drawableWidth, y1 = drawableHeight;
    if (m_fullScreen && !m_modeChanged && drawableWidth > 0 && drawableHeight > 0) {
        // The desktop keeps its mode: keep the picture's aspect, with black bars.
        const long long across = static_cast<long long>(drawableHeight) * width;
        const long long down = static_cast<long long>(drawableWidth) * height;
        int shownWidth = drawableWidth, shownHeight = drawableHeight;
        if (across < down)
            shownWidth = static_cast<int>(across / height);
        else
            shownHeight = static_cast<int>(down / width);
        x0 = (drawableWidth - shownWidth) / 2;
        y0 = (drawableHeight - shownHeight) / 2;
        x1 = x0 + shownWidth;
        y1 = y0 + shownHeight;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Only bars need the clear, and a picture shown at its own size needs no filtering: both
    // cost a pass over the whole window per frame.
    if (x0 > 0 || y0 > 0 || x1 < drawableWidth || y1 < drawableHeight) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    const bool sameSize = x1 - x0 == width && y1 - y0 == height;
    // Same bytes, same size, rows both top first in memory (the y flip is GL's only): drivers
    // copy this without drawing. Mesa's software renderer makes that copy at once, waiting for the
    // frame, where the drawing pass joins the queue; the wait is free on a window, whose swap
    // waits for the frame anyway, but not on an offscreen surface, whose swap waits for nothing.
    if (sameSize && m_buffers.WindowOrder() && !m_offscreen) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m_buffers.BackImage());
        glBlitFramebuffer(0, 0, width, height, x0, y1, x1, y0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    } else {
        m_present.Draw(m_buffers.BackTexture(), !sameSize, x0, y0, x1, y1);
        glViewport(0, 0, width, height);
        m_pipeline.ForgetGlState();
    }
    HostSwapWindow(m_setup.window);
    m_buffers.Swap();
    m_front.BeginFrame(drawableWidth, drawableHeight);
    HookPresented(m_setup.presentWindow, [this] { return ReadPresented(); });
    return D3D_OK;
}

HRESULT GlDevice::GetDisplayMode(D3DDISPLAYMODE *mode)
{
    HookCall("GetDisplayMode", {});
    if (HookFail("GetDisplayMode"))
        return D3DERR_NOTAVAILABLE;
    if (!mode)
        return GlRefuse(D3DERR_INVALIDCALL, "GetDisplayMode: no place for the mode");
    const D3DDISPLAYMODE desktop = GlDesktopMode();
    if (!m_fullScreen) {
        *mode = desktop;
        return D3D_OK;
    }
    const D3DPRESENT_PARAMETERS &p = m_setup.parameters;
    mode->Width = p.BackBufferWidth;
    mode->Height = p.BackBufferHeight;
    mode->RefreshRate =
        p.FullScreen_RefreshRateInHz ? p.FullScreen_RefreshRateInHz : desktop.RefreshRate;
    mode->Format = p.BackBufferFormat;
    return D3D_OK;
}

HRESULT GlDevice::GetFrontBuffer(IDirect3DSurface8 *destination)
{
    HookCall("GetFrontBuffer", {});
    if (HookFail("GetFrontBuffer"))
        return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE mode{};
    const D3DDISPLAYMODE desktop = GlDesktopMode();
    if (m_fullScreen) {
        mode.Width = m_setup.parameters.BackBufferWidth;
        mode.Height = m_setup.parameters.BackBufferHeight;
    } else {
        mode = desktop;
    }
    GlSurface *surface = dynamic_cast<GlSurface *>(destination);
    if (!surface || surface->Width() != mode.Width || surface->Height() != mode.Height)
        return GlRefuse(D3DERR_INVALIDCALL, "GetFrontBuffer: the surface must be an A8R8G8B8 "
                                            "image surface of the display mode's size");
    if (surface->Locked())
        return GlRefuse(D3DERR_INVALIDCALL, "GetFrontBuffer: the surface is locked");

    const int modeWidth = static_cast<int>(mode.Width);
    const int modeHeight = static_cast<int>(mode.Height);
    BYTE *pixels = surface->Pixels();
    int left = 0, top = 0, shownWidth = modeWidth, shownHeight = modeHeight;
    if (!m_fullScreen) {
        // A window: the desktop is black but for the client area, where the frame is shown.
        const std::uint32_t black = 0xFF000000; // an A8R8G8B8 value
        for (std::size_t i = 0; i < static_cast<std::size_t>(modeWidth) * modeHeight; ++i)
            std::memcpy(pixels + i * 4, &black, 4);
        RECT client{};
        if (!HostClientScreenRect(WinHostWindow(m_setup.presentWindow), &client))
            return D3D_OK;
        left = client.left;
        top = client.top;
        shownWidth = client.right - client.left;
        shownHeight = client.bottom - client.top;
        if (shownWidth <= 0 || shownHeight <= 0)
            return D3D_OK;
    }

    // A8R8G8B8 values are B, G, R, A bytes in a little-endian machine's memory, the images' own
    // order: rows are copied as they are, alpha made opaque.
    MakeCurrent();
    m_front.Materialise();
    m_front.Read();
    const std::vector<std::uint8_t> bgra = m_buffers.ReadFront(shownWidth, shownHeight, GL_BGRA);
    BindRenderTarget();
    const int first = std::max(0, -left);
    const int last = std::min(shownWidth, modeWidth - left);
    for (int y = std::max(0, -top); y < shownHeight && top + y < modeHeight && first < last; ++y) {
        const std::uint8_t *from = &bgra[(static_cast<std::size_t>(y) * shownWidth + first) * 4];
        BYTE *to = pixels + (static_cast<std::size_t>(top + y) * modeWidth + left + first) * 4;
        std::memcpy(to, from, static_cast<std::size_t>(last - first) * 4);
        for (int x = 0; x < last - first; ++x)
            to[x * 4 + 3] = 0xFF;
    }
    return D3D_OK;
}
