// SPDX-License-Identifier: MIT
#include "gl_direct3d.h"

#include "gl_device.h"
#include "gl_report.h"
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"
#include "platform/report/report_export.h"
#include "platform/win32/win32_export.h"

#include <cstdio>
#include <new>

namespace {

// The refusal message in CreateDevice spells this number out, so the two must change together.
const UINT kMostBackBuffers = 3;

// Gives the sized GL format that stores a back buffer of the given format. On false, the output is
// not written.
bool GlColorFormat(D3DFORMAT format, GLenum *color)
{
    switch (format) {
    case D3DFMT_R5G6B5:
        *color = GL_RGB565;
        return true;
    case D3DFMT_R8G8B8:
        *color = GL_RGB8;
        return true;
    // Both share one storage format, so an X8 buffer has an alpha channel in GL even though
    // Direct3D leaves those bits undefined.
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        *color = GL_RGBA8;
        return true;
    default:
        return false;
    }
}

bool GlDepthFormat(D3DFORMAT format, GLenum *depth, GLenum *attachment)
{
    *attachment = GL_DEPTH_ATTACHMENT;
    switch (format) {
    case D3DFMT_D16:
        *depth = GL_DEPTH_COMPONENT16;
        return true;
    case D3DFMT_D24X8:
        *depth = GL_DEPTH_COMPONENT24;
        return true;
    case D3DFMT_D24S8:
        *depth = GL_DEPTH24_STENCIL8;
        *attachment = GL_DEPTH_STENCIL_ATTACHMENT;
        return true;
    case D3DFMT_D32:
        // ES has no 32-bit integer depth.
        *depth = GL_DEPTH_COMPONENT32;
        return !GlEs();
    default:
        return false;
    }
}

std::string GlNumber(DWORD value)
{
    return std::to_string(value);
}

} // namespace

// The host is asked on each call, so a changed desktop mode shows up the next time.
D3DDISPLAYMODE GlDesktopMode()
{
    int width = 0, height = 0, bits = 0, refresh = 0;
    HostDesktopMode(&width, &height, &bits, &refresh);
    D3DDISPLAYMODE mode;
    mode.Width = static_cast<UINT>(width);
    mode.Height = static_cast<UINT>(height);
    mode.RefreshRate = static_cast<UINT>(refresh);
    mode.Format = bits == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    return mode;
}

// Each failure returns null, the only error this function can express. The version is compared
// first, before the fault hook or the host is consulted.
IDirect3D8 *WINAPI Direct3DCreate8(UINT sdkVersion)
{
    if (sdkVersion != D3D_SDK_VERSION) {
        ReportOnce("Direct3DCreate8: SDK version " + GlNumber(sdkVersion) + " is not " +
                   GlNumber(D3D_SDK_VERSION));
        return nullptr;
    }
    if (HookFail(HookFault::kDirect3DCreate8))
        return nullptr;
    if (!HostVideoAvailable()) {
        // Kept for the life of the process, so a program that retries prints the problem once.
        static bool told = false;
        if (!told) {
            std::fprintf(stderr, "quorvane: no video device: %s\n", HostVideoProblem());
            told = true;
        }
        return nullptr;
    }
    // Running out of memory gives null like the other failures, not an exception thrown into the
    // caller.
    return new (std::nothrow) GlDirect3D();
}

HRESULT GlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE *mode)
{
    if (HookFail(HookFault::kGetAdapterDisplayMode))
        return D3DERR_NOTAVAILABLE;
    if (adapter != D3DADAPTER_DEFAULT)
        return GlRefuse(D3DERR_INVALIDCALL, "GetAdapterDisplayMode: only adapter 0 exists");
    if (!mode)
        return GlRefuse(D3DERR_INVALIDCALL, "GetAdapterDisplayMode: no place for the mode");
    *mode = GlDesktopMode();
    return D3D_OK;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow,
                                 DWORD behaviorFlags, D3DPRESENT_PARAMETERS *parameters,
                                 IDirect3DDevice8 **device)
{
    if (parameters) {
        const D3DPRESENT_PARAMETERS &p = *parameters;
        HookCall("CreateDevice",
                 {double(behaviorFlags), double(p.BackBufferWidth), double(p.BackBufferHeight),
                  double(p.BackBufferFormat), double(p.BackBufferCount), double(p.MultiSampleType),
                  double(p.SwapEffect), double(p.Windowed), double(p.EnableAutoDepthStencil),
                  double(p.AutoDepthStencilFormat), double(p.Flags),
                  double(p.FullScreen_RefreshRateInHz), double(p.FullScreen_PresentationInterval)});
    } else {
        HookCall("CreateDevice", {double(behaviorFlags)});
    }
    if (!device)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: no place for the device");
    *device = nullptr;

    const DWORD processing =
        behaviorFlags & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING |
                         D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing == D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        HookFail(HookFault::kCreateDeviceHardware))
        return D3DERR_NOTAVAILABLE;
    if (processing == D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        HookFail(HookFault::kCreateDeviceSoftware))
        return D3DERR_NOTAVAILABLE;
    if (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: behaviour flags " +
                                                GlNumber(behaviorFlags) +
                                                " do not name hardware or software vertex "
                                                "processing alone");
    if (!parameters)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: no present parameters");
    if (adapter != D3DADAPTER_DEFAULT)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: only adapter 0 exists");
    if (type != D3DDEVTYPE_HAL)
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: only HAL devices are supported");

    GlDeviceSetup setup{};
    setup.parameters = *parameters;
    D3DPRESENT_PARAMETERS &p = setup.parameters;
    setup.presentWindow = p.hDeviceWindow ? p.hDeviceWindow : focusWindow;
    setup.window = WinHostWindow(setup.presentWindow);
    if (!focusWindow || !WinHostWindow(focusWindow) || !setup.window)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: no known window to draw in");

    if (!GlColorFormat(p.BackBufferFormat, &setup.formats.color))
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: back-buffer format " +
                                                 GlNumber(p.BackBufferFormat) +
                                                 " is not supported");
    const D3DDISPLAYMODE desktop = GlDesktopMode();
    if (p.Windowed && p.BackBufferFormat != desktop.Format)
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: a window's back buffer must have the "
                                             "desktop's format " +
                                                 GlNumber(desktop.Format));
    if (p.EnableAutoDepthStencil &&
        !GlDepthFormat(p.AutoDepthStencilFormat, &setup.formats.depth, &setup.formats.depthAttach))
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: depth format " +
                                                 GlNumber(p.AutoDepthStencilFormat) +
                                                 " is not supported");
    if (p.BackBufferCount > kMostBackBuffers)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: more than 3 back buffers");
    if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY)
        return GlRefuse(D3DERR_INVALIDCALL,
                        "CreateDevice: unknown swap effect " + GlNumber(p.SwapEffect));
    const DWORD samples = p.MultiSampleType;
    if (samples == 1 || samples > 16)
        return GlRefuse(D3DERR_INVALIDCALL,
                        "CreateDevice: unknown multisample type " + GlNumber(samples));
    if (samples != 0 && p.SwapEffect != D3DSWAPEFFECT_DISCARD)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: multisampling needs the DISCARD "
                                            "swap effect");
    setup.formats.samples = static_cast<int>(samples);
    if (p.Flags != 0)
        return GlRefuse(D3DERR_NOTAVAILABLE,
                        "CreateDevice: present flags " + GlNumber(p.Flags) + " are not supported");
    const UINT interval = p.FullScreen_PresentationInterval;
    if (interval != D3DPRESENT_INTERVAL_DEFAULT && interval != D3DPRESENT_INTERVAL_ONE &&
        interval != D3DPRESENT_INTERVAL_IMMEDIATE)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: presentation interval " +
                                                GlNumber(interval) + " is not supported");

    if (p.Windowed) {
        RECT client{};
        if ((p.BackBufferWidth == 0 || p.BackBufferHeight == 0) &&
            HostClientScreenRect(setup.window, &client)) {
            if (p.BackBufferWidth == 0)
                p.BackBufferWidth = static_cast<UINT>(client.right - client.left);
            if (p.BackBufferHeight == 0)
                p.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
        }
    }
    if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)
        return GlRefuse(D3DERR_INVALIDCALL, "CreateDevice: a back buffer of size 0");

    if (p.BackBufferCount == 0)
        p.BackBufferCount = 1;
    // As Direct3D does, the caller sees the values the device settled on.
    parameters->BackBufferWidth = p.BackBufferWidth;
    parameters->BackBufferHeight = p.BackBufferHeight;
    parameters->BackBufferCount = p.BackBufferCount;

    GlDevice *made = nullptr;
    const HRESULT result = GlDevice::Create(this, setup, &made);
    if (FAILED(result))
        return result;
    HookPhase("device");
    // Which GL the device draws with, for benchmarks and tests to tell the paths apart.
    HookPhase(("gl " + GlContextVersion()).c_str());
    *device = made;
    return D3D_OK;
}
