// SPDX-License-Identifier: MIT
// The frame our windows are said to have: the host window is the client area, and the frame is
// the arithmetic that outer coordinates (AdjustWindowRect, CreateWindowExA, SetWindowPos) imply.
#pragma once

#include "platform/win32.h"

struct WinFrame {
    int left;
    int top;
    int right;
    int bottom;
};

constexpr DWORD kWinDialogFrame = 0x00400000L;
constexpr int kWinThickBorder = 4;
constexpr int kWinThinBorder = 1;
constexpr int kWinCaption = 24;

inline bool WinHasBorder(DWORD style)
{
    return (style & (WS_BORDER | kWinDialogFrame | WS_THICKFRAME)) != 0;
}

inline WinFrame WinFrameFor(DWORD style)
{
    int border = (style & WS_THICKFRAME) ? kWinThickBorder
                 : WinHasBorder(style)   ? kWinThinBorder
                                         : 0;
    int caption = (style & WS_CAPTION) == WS_CAPTION ? kWinCaption : 0;
    return {border, border + caption, border, border};
}
