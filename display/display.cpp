// SPDX-License-Identifier: MIT
#include "display/display.h"

#include "app/settings.h"
#include "app/texts.h"
#include "app/window_proc.h"
#include "scene/scene.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

HINSTANCE g_hInstance = nullptr;
HWND g_hWnd = nullptr;
IDirect3D8 *g_d3d = nullptr;
IDirect3DDevice8 *g_device = nullptr;
Scene *g_scene = nullptr;
std::int32_t g_initFailed = 0;

namespace {

const char kClassName[] = "DX";

// The language is the one selected when the box comes up, so Ctrl+L during a run counts.
void ShowMessage(Message message)
{
    ShowMessageBox(nullptr, Texts().messages[message], MB_OK);
}

bool Fail(Message message)
{
    DestroyDisplay();
    ShowMessage(message);
    return false;
}

D3DFORMAT FullScreenFormat(std::int32_t colorbit, D3DFORMAT desktop)
{
    switch (colorbit) {
    case 16:
        return D3DFMT_R5G6B5;
    case 24:
        return D3DFMT_R8G8B8;
    case 32:
        return D3DFMT_X8R8G8B8;
    default:
        return desktop;
    }
}

// The extent between two edges, held at the int range: a size near that range is refused by the
// window system rather than wrapped into a small one.
int Extent(LONG low, LONG high)
{
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t(high) - low,
                                                     std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

} // namespace

bool CreateDisplay(const char *title, std::int32_t width, std::int32_t height,
                   std::int32_t colorbit, bool fullscreen)
{
    g_settings.fullscreen = fullscreen ? 1 : 0;

    g_d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (g_d3d == nullptr) {
        ShowMessage(kNoDirect3D);
        return false;
    }

    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_CLASSDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = g_hInstance;
    windowClass.hIcon = LoadIconA(g_hInstance, IDI_WINLOGO);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    windowClass.hIconSm = LoadIconA(g_hInstance, MAKEINTRESOURCEA(101));
    if (RegisterClassExA(&windowClass) == 0)
        return Fail(kNoClass);

    RECT outer = {0, 0, width, height};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    const int outerWidth = Extent(outer.left, outer.right);
    const int outerHeight = Extent(outer.top, outer.bottom);
    g_hWnd =
        CreateWindowExA(0, kClassName, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        outerWidth, outerHeight, nullptr, nullptr, g_hInstance, nullptr);
    if (g_hWnd == nullptr)
        return Fail(kNoWindow);

    if (fullscreen)
        SetWindowLongA(g_hWnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU));

    D3DPRESENT_PARAMETERS parameters = {};
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = static_cast<D3DMULTISAMPLE_TYPE>(g_settings.multisample);
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = g_hWnd;
    parameters.Windowed = fullscreen ? FALSE : TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat =
        (colorbit == 16 || colorbit == 24) ? D3DFMT_D16 : D3DFMT_D24X8;
    if (fullscreen)
        parameters.FullScreen_PresentationInterval = g_settings.synchronization != 0
                                                         ? D3DPRESENT_INTERVAL_ONE
                                                         : D3DPRESENT_INTERVAL_IMMEDIATE;
    else
        parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_DEFAULT;

    D3DDISPLAYMODE mode = {};
    if (FAILED(g_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode)))
        return Fail(kNoDisplayMode);

    if (fullscreen) {
        parameters.BackBufferWidth = static_cast<UINT>(width);
        parameters.BackBufferHeight = static_cast<UINT>(height);
        parameters.BackBufferFormat = FullScreenFormat(colorbit, mode.Format);
    } else {
        // The window has not been moved or shown yet, so this is the size it was created with.
        RECT client = {};
        GetClientRect(g_hWnd, &client);
        parameters.BackBufferWidth = static_cast<UINT>(client.right);
        parameters.BackBufferHeight = static_cast<UINT>(client.bottom);
        parameters.BackBufferFormat = mode.Format;
    }

    if (FAILED(g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd,
                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &g_device))) {
        if (g_device != nullptr) {
            g_device->Release();
            g_device = nullptr;
        }
        if (FAILED(g_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd,
                                       D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                       &g_device)))
            return Fail(kNoDevice);
    }

    if (!fullscreen)
        SetWindowPos(g_hWnd, HWND_NOTOPMOST, outer.left + 20, outer.top + 30, outerWidth,
                     outerHeight, SWP_SHOWWINDOW);

    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetRenderState(D3DRS_LIGHTING, FALSE);

    ShowWindow(g_hWnd, SW_SHOW);
    SetForegroundWindow(g_hWnd);
    SetFocus(g_hWnd);

    g_scene = new (std::nothrow) Scene;
    if (g_scene != nullptr && g_initFailed == 0)
        return true;
    delete g_scene;
    g_scene = nullptr;
    return Fail(kNoScene);
}

void DestroyDisplay()
{
    if (g_device != nullptr) {
        g_device->Release();
        g_device = nullptr;
    }
    if (g_d3d != nullptr) {
        g_d3d->Release();
        g_d3d = nullptr;
    }
    if (g_hWnd != nullptr) {
        if (!DestroyWindow(g_hWnd))
            ShowMessage(kWindowNotDestroyed);
        g_hWnd = nullptr;
    }
    if (!UnregisterClassA(kClassName, g_hInstance)) {
        ShowMessage(kClassNotUnregistered);
        // A later CreateDisplay then registers and creates without a module handle.
        g_hInstance = nullptr;
    }
}
