// SPDX-License-Identifier: MIT
#include "app/window_proc.h"

#include "display/display.h"
#include "scene/scene.h"

KeyState g_keys = {};
std::uint8_t g_active = 1;

namespace {

// Key codes come from the platform below 256; anything else has no slot.
void SetKey(WPARAM code, std::uint8_t down)
{
    if (code < sizeof(g_keys.slot))
        g_keys[code] = down;
}

} // namespace

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // Size messages also come while the display is being built or torn down, with no scene.
        if (g_scene != nullptr)
            SetProjection(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_ACTIVATE:
        g_active = HIWORD(wParam) == 0 ? 1 : 0;
        return 0;
    case WM_CLOSE:
        // The main loop tears everything down once it sees WM_QUIT.
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        SetKey(wParam, 1);
        return 0;
    case WM_KEYUP:
        SetKey(wParam, 0);
        return 0;
    case WM_SYSCOMMAND:
        // Keep the screen saver and monitor power-saving off while the demo runs.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER)
            return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
        g_keys[VK_LBUTTON] = 1;
        return 0;
    case WM_LBUTTONUP:
        g_keys[VK_LBUTTON] = 0;
        return 0;
    case WM_RBUTTONDOWN:
        g_keys[VK_RBUTTON] = 1;
        return 0;
    case WM_RBUTTONUP:
        g_keys[VK_RBUTTON] = 0;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
