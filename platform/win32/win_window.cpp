// Top-level windows: each is a hidden SDL window until shown; the handle is our own record.
#include "bench_frames.h"
#include "host.h"
#include "host_internal.h"
#include "seam_internal.h"
#include "win_frame.h"
#include "win_internal.h"

#include <SDL.h>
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
    SeamNoteWindow(window, false);
    SDL_DestroyWindow(window->m_sdl);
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

HWND WinFromSdlId(std::uint32_t id)
{
    for (HWND window : Windows())
        if (window->m_sdlId == id)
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

void WinForgetAll()
{
    while (!Windows().empty())
        Forget(Windows().back());
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID)
{
    if (SeamFault("CreateWindowExA"))
        return nullptr;
    if (parent || menu || exStyle != 0) {
        WinReportOnce(
            "CreateWindowExA: child windows, menus and extended styles are not supported");
        return nullptr;
    }
    WinClass *windowClass = WinFindClass(className, instance);
    if (!windowClass)
        return nullptr;
    if (!HostVideoAvailable()) {
        WinReportOnce(std::string("CreateWindowExA: ") + HostVideoProblem());
        return nullptr;
    }

    WinFrame frame = WinFrameFor(style);
    int clientWidth = width == CW_USEDEFAULT ? kDefaultClientWidth
                                             : std::max(1, width - frame.left - frame.right);
    int clientHeight = width == CW_USEDEFAULT ? kDefaultClientHeight
                                              : std::max(1, height - frame.top - frame.bottom);
    int left = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : x + frame.left;
    int top = x == CW_USEDEFAULT ? int(SDL_WINDOWPOS_UNDEFINED) : y + frame.top;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL;
    if (style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (!WinHasBorder(style))
        flags |= SDL_WINDOW_BORDERLESS;

    SDL_Window *sdl =
        SDL_CreateWindow(windowName ? windowName : "", left, top, clientWidth, clientHeight, flags);
    if (!sdl) {
        std::fprintf(stderr, "quorvane: CreateWindowExA: %s\n", SDL_GetError());
        return nullptr;
    }
    HostNameWindowClass(sdl, windowClass->m_name.c_str());
    WinApplyIcon(sdl, windowClass->m_iconSmall ? windowClass->m_iconSmall : windowClass->m_icon);

    HWND window = new QvWindow;
    window->m_class = windowClass;
    window->m_sdl = sdl;
    window->m_sdlId = SDL_GetWindowID(sdl);
    window->m_style = style & ~DWORD(WS_VISIBLE | WS_MINIMIZE);
    ++windowClass->m_windows;
    Windows().push_back(window);
    SeamNoteWindow(window, true);
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    WinCursorSync();
    BenchPhase("window");
    return window;
}

BOOL DestroyWindow(HWND window)
{
    if (SeamFault("DestroyWindow"))
        return FALSE;
    if (!WinIsLive(window) || window->m_destroying)
        return FALSE;
    window->m_destroying = true;
    SendMessageA(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, window->m_minimized ? 1 : 0), 0);
    SendMessageA(window, WM_DESTROY, 0, 0);
    Forget(window);
    BenchPhase("window destroyed");
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    return WinIsLive(window) ? TRUE : FALSE;
}

SDL_Window *HostSdlWindow(HWND window)
{
    return WinIsLive(window) ? window->m_sdl : nullptr;
}
