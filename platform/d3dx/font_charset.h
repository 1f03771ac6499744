// SPDX-License-Identifier: MIT
// 8-bit text is in the ANSI code page (Windows-1252) on the systems this program was made for.
#pragma once

#include <cstdint>

std::uint32_t DxAnsiToUnicode(std::uint8_t code);
