// SPDX-License-Identifier: MIT
// The host's events turned into posted window messages.
#include "win_internal.h"

#include "platform/host/host_export.h"

namespace {

constexpr LPARAM kAltContext = LPARAM(1) << 29;
constexpr LPARAM kWasDown = LPARAM(1) << 30;
constexpr LPARAM kReleasing = LPARAM(1) << 31;
constexpr WPARAM kMkLeft = 0x0001;
constexpr WPARAM kMkRight = 0x0002;
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr WPARAM kMkMiddle = 0x0010;

WPARAM g_buttons = 0;

// Events without a window of ours (pushed ones, Quit) go to the window with the focus.
HWND Target(const HostEvent &e)
{
    if (!e.windowless)
        return WinFromHost(e.window);
    return WinFocusWindow() ? WinFocusWindow() : WinNewestWindow();
}

void Key(HWND window, const HostEvent &e, WinDelivery how)
{
    int vk = e.virtualKey;
    if (!window || !vk)
        return;
    bool system = e.alt || vk == VK_MENU || vk == VK_F10;
    LPARAM lParam = 1;
    if (e.alt)
        lParam |= kAltContext;
    if (!e.down)
        lParam |= kWasDown | kReleasing;
    else if (e.repeat)
        lParam |= kWasDown;
    UINT message =
        e.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    WinDeliver(window, how, message, static_cast<WPARAM>(vk), lParam);
}

WPARAM MouseFlags(const HostEvent &e)
{
    return g_buttons | (e.shift ? kMkShift : 0) | (e.control ? kMkControl : 0);
}

void Button(const HostEvent &e)
{
    HWND window = Target(e);
    if (!window)
        return;
    UINT message = 0;
    WPARAM flag = 0;
    switch (e.button) {
    case HostButton::Left:
        message = e.down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        flag = kMkLeft;
        break;
    case HostButton::Right:
        message = e.down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        flag = kMkRight;
        break;
    case HostButton::Middle:
        message = e.down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        flag = kMkMiddle;
        break;
    }
    g_buttons = e.down ? (g_buttons | flag) : (g_buttons & ~flag);
    WinPost(window, message, MouseFlags(e), MAKELPARAM(e.x, e.y));
}

void Motion(const HostEvent &e)
{
    WinCursorAddMotion(e.dx, e.dy);
    HWND window = Target(e);
    if (window)
        WinPost(window, WM_MOUSEMOVE, MouseFlags(e), MAKELPARAM(e.x, e.y));
}

void Translate(const HostEvent &e)
{
    if (e.kind == HostEventKind::Key)
        return Key(Target(e), e, WinDelivery::Post);
    if (e.kind == HostEventKind::Button)
        return Button(e);
    if (e.kind == HostEventKind::Motion)
        return Motion(e);
    if (e.kind == HostEventKind::Quit) { // Ctrl+C or SIGTERM: as if the window were closed
        if (HWND window = Target(e))
            WinPost(window, WM_CLOSE, 0, 0);
        else
            PostQuitMessage(0);
        return;
    }
    HWND window = WinFromHost(e.window);
    if (!window)
        return;
    switch (e.kind) {
    case HostEventKind::Close:
        WinPost(window, WM_CLOSE, 0, 0);
        break;
    case HostEventKind::Minimized:
        WinNoteMinimized(window, true, WinDelivery::Post);
        break;
    case HostEventKind::Restored:
        WinNoteMinimized(window, false, WinDelivery::Post);
        WinNoteSize(window, WinDelivery::Post, false);
        break;
    case HostEventKind::Resized:
        WinNoteSize(window, WinDelivery::Post, false);
        break;
    case HostEventKind::FocusGained:
        WinNoteFocus(window, true);
        break;
    case HostEventKind::FocusLost:
        WinNoteFocus(window, false);
        break;
    default:
        break;
    }
}

} // namespace

void WinReleaseKeys(HWND window)
{
    HostEvent released[32];
    const int count = HostReleaseHeldKeys(window->m_host, released, 32);
    for (int i = 0; i < count; ++i)
        Key(window, released[i], WinDelivery::Send);
}

void WinPumpEvents()
{
    HostEvent e;
    while (HostNextEvent(&e))
        Translate(e);
}
