// SPDX-License-Identifier: MIT
// The clocks, on SDL: the desktop's host and the page's alike.
#include "platform/host_sdl/host_sdl.h"

std::uint64_t HostMilliseconds()
{
    return SDL_GetTicks64();
}

std::uint64_t HostPerformanceCounter()
{
    return SDL_GetPerformanceCounter();
}

std::uint64_t HostPerformanceFrequency()
{
    return SDL_GetPerformanceFrequency();
}
