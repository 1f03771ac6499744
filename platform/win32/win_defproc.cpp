// SPDX-License-Identifier: MIT
// The default window procedure, and the screen saver that a window procedure may keep off by
// dropping the screen-saver system commands instead of passing them on.
#include "win_internal.h"

#include "platform/host/host_export.h"

#include <cstdint>

namespace {

constexpr std::uint64_t kScreenSaverAskMs = 60000;
constexpr LPARAM kMonitorOff = 2;

bool g_saverAllowed = false;
std::uint64_t g_lastAsk = 0;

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
            HostAllowScreenSaver(true);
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
    if (!g_saverAllowed)
        HostAllowScreenSaver(false);
    g_lastAsk = HostMilliseconds();
}

void WinScreenSaverTick()
{
    if (HostMilliseconds() - g_lastAsk < kScreenSaverAskMs)
        return;
    g_lastAsk = HostMilliseconds();
    for (HWND window : WinLiveWindows())
        if (WinIsLive(window) && window->m_visible && !window->m_minimized)
            WinAskScreenSaver(window);
}
