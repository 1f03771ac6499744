// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>

// Size of the probe library's thread-local block: small enough for a size class of its own
// that the loader's other allocations leave alone.
constexpr std::size_t kTlsBlockSize = 100;

extern "C" char *TouchTlsBlock();
