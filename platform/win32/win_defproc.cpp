// The default window procedure, and the screen saver that a window procedure may keep off by
// dropping the screen-saver system commands instead of passing them on.
#include "host_internal.h"
#include "win_internal.h"

#include <SDL.h>

namespace {

constexpr Uint64 kScreenSaverAskMs = 60000;
constexpr LPARAM kMonitorOff = 2;

bool g_saverAllowed = false;
Uint64 g_lastAsk = 0;

} // namespace

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4)
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SC_SCREENSAVE:
        case SC_MONITORPOWER:
            g_saverAllowed = true;
            if (HostVideoStarted())
                SDL_EnableScreenSaver();
            break;
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    }
    return 0;
}

void WinAskScreenSaver(HWND window)
{
    g_saverAllowed = false;
    SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    if (WinIsLive(window))
        SendMessageA(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorOff);
    if (!g_saverAllowed && HostVideoStarted())
        SDL_DisableScreenSaver();
    g_lastAsk = SDL_GetTicks64();
}

void WinScreenSaverTick()
{
    if (SDL_GetTicks64() - g_lastAsk < kScreenSaverAskMs)
        return;
    g_lastAsk = SDL_GetTicks64();
    for (HWND window : WinLiveWindows())
        if (WinIsLive(window) && window->m_visible && !window->m_minimized)
            WinAskScreenSaver(window);
}
