// SPDX-License-Identifier: MIT
// Top-level windows: each is a hidden host window until shown; the handle is our own record.
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"
#include "platform/report/report_export.h"
#include "platform/win32/win32_export.h"
#include "win_frame.h"
#include "win_internal.h"

#include <algorithm>
#include <cstdio>

namespace {

std::vector<HWND> &Windows()
{
    static std::vector<HWND> windows;
    return windows;
}

constexpr int kDefaultClientWidth = 640;
constexpr int kDefaultClientHeight = 480;

void Forget(HWND window)
{
    window->m_destroying = true;
    auto &windows = Windows();
    windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    WinNoteFocus(window, false);
    WinDropMessagesFor(window);
    HookWindowLife(window, false);
    HostDestroyWindow(window->m_host);
    --window->m_class->m_windows;
    delete window;
}

} // namespace

bool WinIsLive(HWND window)
{
    if (!window)
        return false;
    const auto &windows = Windows();
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

HWND WinFromHost(HostWindow *host)
{
    for (HWND window : Windows())
        if (host && window->m_host == host)
            return window;
    return nullptr;
}

HWND WinNewestWindow()
{
    return Windows().empty() ? nullptr : Windows().back();
}

std::vector<HWND> WinLiveWindows()
{
    return Windows();
}

void WinShutdown()
{
    while (!Windows().empty())
        Forget(Windows().back());
    HostShutdown();
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID)
{
    if (HookFail(HookFault::kCreateWindowExA))
        return nullptr;
    if (parent || menu || exStyle != 0) {
        ReportOnce("CreateWindowExA: child windows, menus and extended styles are not supported");
        return nullptr;
    }
    WinClass *windowClass = WinFindClass(className, instance);
    if (!windowClass)
        return nullptr;
    if (!HostVideoAvailable()) {
        ReportOnce(std::string("CreateWindowExA: ") + HostVideoProblem());
        return nullptr;
    }

    WinFrame frame = WinFrameFor(style);
    int clientWidth = width == CW_USEDEFAULT ? kDefaultClientWidth
                                             : std::max(1, width - frame.left - frame.right);
    int clientHeight = width == CW_USEDEFAULT ? kDefaultClientHeight
                                              : std::max(1, height - frame.top - frame.bottom);
    const std::string title = WinWellFormedText(windowName ? windowName : "");
    HostWindowRequest request{};
    request.title = title.c_str();
    request.className = windowClass->m_name.c_str();
    request.placed = x != CW_USEDEFAULT;
    request.left = request.placed ? x + frame.left : 0;
    request.top = request.placed ? y + frame.top : 0;
    request.width = clientWidth;
    request.height = clientHeight;
    request.resizable = (style & WS_THICKFRAME) != 0;
    request.bordered = WinHasBorder(style);
    HostWindow *host = HostCreateWindow(request);
    if (!host) {
        std::fprintf(stderr, "quorvane: CreateWindowExA: %s\n", HostError());
        return nullptr;
    }
    WinApplyIcon(host, windowClass->m_iconSmall ? windowClass->m_iconSmall : windowClass->m_icon);

    HWND window = new WinWindow;
    window->m_class = windowClass;
    window->m_host = host;
    window->m_style = style & ~DWORD(WS_VISIBLE | WS_MINIMIZE);
    ++windowClass->m_windows;
    Windows().push_back(window);
    HookWindowLife(window, true);
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    WinCursorSync();
    HookPhase("window");
    return window;
}

BOOL DestroyWindow(HWND window)
{
    if (HookFail(HookFault::kDestroyWindow))
        return FALSE;
    if (!WinIsLive(window) || window->m_destroying)
        return FALSE;
    window->m_destroying = true;
    WinReleaseKeys(window);
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->m_minimized ? 1 : 0), 0);
    SendMessageA(window, WM_DESTROY, 0, 0);
    Forget(window);
    HookPhase("window destroyed");
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return WinIsLive(window) ? TRUE : FALSE;
}

HostWindow *WinHostWindow(HWND window)
{
    return WinIsLive(window) ? window->m_host : nullptr;
}
