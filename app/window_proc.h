// SPDX-License-Identifier: MIT
// The window procedure and the key-state table it keeps.
#pragma once

#include "platform/win32.h"

#include <cstdint>

struct KeyState {
    std::uint8_t slot[256];
    std::uint8_t &operator[](std::size_t code) { return slot[code]; }
};

// The letter keys the scene and the overlay read: a letter's virtual-key code is its capital.
constexpr std::size_t kKeyF = 'F';
constexpr std::size_t kKeyH = 'H';
constexpr std::size_t kKeyL = 'L';
constexpr std::size_t kKeyP = 'P';
constexpr std::size_t kKeyR = 'R';
constexpr std::size_t kKeyT = 'T';

extern KeyState g_keys;
extern std::uint8_t g_active;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
