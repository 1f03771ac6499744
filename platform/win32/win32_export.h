// SPDX-License-Identifier: MIT
// What the platform's other parts (the device, the process entry) use of the window part beyond
// win32.h.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct HostWindow;

// The host window behind a live handle, or none.
HostWindow *WinHostWindow(HWND window);

// Full screen for the device: as HostEnterFullScreen, and the window procedure then sees the
// client size asked for where the desktop keeps its mode and shows the picture scaled.
bool WinEnterFullScreen(HWND window, int width, int height, int refreshRate, bool *modeChanged);
void WinLeaveFullScreen(HWND window);

// The largest client area the device can draw: the window system is asked to keep the window
// within it, and a size it imposes all the same is set back to it before anything is drawn.
void WinHoldClientSize(HWND window, int largestWidth, int largestHeight);
// The window's drawable size now, held to that largest size: the window system's latest events
// are read first, so that a size imposed during a frame is set back before the frame is shown.
void WinHeldDrawableSize(HWND window, int *width, int *height);

// At process end: drops every window without sending anything, then ends the host.
void WinShutdown();

// The platform's 8-bit text is UTF-8 (platform/win32.h). The character at text[*at] of
// text[0, length), *at moved past it. A byte that starts no well-formed sequence, or a sequence
// cut short, reads as U+FFFD, one for each longest ill-formed start, as the browser's decoder
// reads it.
std::uint32_t WinNextCharacter(const char *text, std::size_t length, std::size_t *at);
// The text itself where it is well-formed UTF-8, otherwise with U+FFFD for each ill-formed part.
std::string WinWellFormedText(const char *text);
