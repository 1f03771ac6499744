// What the platform's other parts (the device, the process entry) use of the window part beyond
// win32.h.
#pragma once

#include "platform/win32.h"

struct HostWindow;

// The host window behind a live handle, or none.
HostWindow *WinHostWindow(HWND window);

// Full screen for the device: as HostEnterFullScreen, and the window procedure then sees the
// client size asked for where the desktop keeps its mode and shows the picture scaled.
bool WinEnterFullScreen(HWND window, int width, int height, int refreshRate, bool *modeChanged);
void WinLeaveFullScreen(HWND window);

// At process end: drops every window without sending anything, then ends the host.
void WinShutdown();
