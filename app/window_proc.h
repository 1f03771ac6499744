// The window procedure and the key-state table it keeps.
#pragma once

#include "platform/win32.h"

#include <cstdint>

struct KeyState {
    std::uint8_t slot[256];
    std::uint8_t &operator[](std::size_t code) { return slot[code]; }
};

extern KeyState g_keys;
extern std::uint8_t g_active;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
