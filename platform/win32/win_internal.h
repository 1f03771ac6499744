// SPDX-License-Identifier: MIT
// What the window part's files share: the class and window records, the queue, the state changes
// that turn into messages, the cursor and the icon pictures.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <string>
#include <vector>

struct HostWindow;

struct WinClass {
    std::string m_name;
    HINSTANCE m_instance;
    WNDPROC m_proc;
    UINT m_style;
    HICON m_icon;
    HICON m_iconSmall;
    HCURSOR m_cursor;
    ATOM m_atom;
    int m_windows;
};

struct WinWindow {
    WinClass *m_class = nullptr;
    HostWindow *m_host = nullptr;
    DWORD m_style = 0; // without WS_VISIBLE and WS_MINIMIZE, which follow the real state
    bool m_visible = false;
    bool m_shownOnce = false;
    bool m_active = false;
    bool m_minimized = false;
    bool m_destroying = false;
    int m_sentWidth = -1; // the client size of the last WM_SIZE, to send no duplicates
    int m_sentHeight = -1;
    // Full screen over the desktop shows the picture scaled to fit: the client keeps the size
    // asked for, so the program's projection keeps the picture's shape (0: the real size).
    int m_scaledWidth = 0;
    int m_scaledHeight = 0;
    // The largest client area the device can draw (0: no device yet).
    int m_largestWidth = 0;
    int m_largestHeight = 0;
};

// A picture is 32-bit ARGB, top row first.
struct WinIcon {
    std::vector<std::uint32_t> m_large; // 32 x 32; empty for a stock icon
    std::vector<std::uint32_t> m_small; // 16 x 16
};

struct WinCursor {
    int m_stock;
};

// The client size the window procedure sees: the real one, or the one a scaled full screen keeps.
void WinClientSize(HWND window, int *width, int *height);

// Classes
WinClass *WinFindClass(LPCSTR name, HINSTANCE instance);

// Windows
bool WinIsLive(HWND window);
HWND WinFromHost(HostWindow *host);
HWND WinNewestWindow();
HWND WinFocusWindow();
std::vector<HWND> WinLiveWindows();

// How a state change reaches the window procedure: inside the call that caused it, or queued.
enum class WinDelivery { Send, Post };
void WinDeliver(HWND window, WinDelivery how, UINT message, WPARAM wParam, LPARAM lParam);
void WinNoteFocus(HWND window, bool gained);
void WinNoteActivation(HWND window, bool active, WinDelivery how);
void WinNoteMinimized(HWND window, bool minimized, WinDelivery how);
void WinNoteSize(HWND window, WinDelivery how, bool always);

// Queue
void WinPumpEvents(); // turns every pending host event into posted messages
// Sends the key-ups of the keys held in a window that is going away: they count as released.
void WinReleaseKeys(HWND window);
void WinPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WinDropMessagesFor(HWND window);

// Screen saver: asks a shown window whether it may start.
void WinAskScreenSaver(HWND window);
void WinScreenSaverTick();

// Cursor
void WinCursorAddMotion(int dx, int dy); // relative motion, followed only while hidden
void WinCursorSync();                    // puts the real pointer in step with the counter
POINT WinCursorLast();

// Icons
std::vector<std::uint32_t> WinDrawPlanet(int size);
void WinApplyIcon(HostWindow *window, HICON icon);
