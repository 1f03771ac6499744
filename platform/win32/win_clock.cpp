// SPDX-License-Identifier: MIT
// The performance counter and the millisecond clock: the host's, or a hook's virtual clock.
#include "platform/hooks/hooks_export.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency)
{
    if (!frequency)
        return FALSE;
    bool available = false;
    std::int64_t ticks = 0;
    std::int64_t perSecond = 0;
    if (HookCounter(&available, &ticks, &perSecond)) {
        frequency->QuadPart = perSecond;
        return available ? TRUE : FALSE;
    }
    frequency->QuadPart = static_cast<LONGLONG>(HostPerformanceFrequency());
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER *count)
{
    if (!count)
        return FALSE;
    bool available = false;
    std::int64_t ticks = 0;
    std::int64_t perSecond = 0;
    if (HookCounter(&available, &ticks, &perSecond)) {
        count->QuadPart = ticks;
        return available ? TRUE : FALSE;
    }
    count->QuadPart = static_cast<LONGLONG>(HostPerformanceCounter());
    return TRUE;
}

DWORD timeGetTime()
{
    std::uint32_t milliseconds = 0;
    if (HookMilliseconds(&milliseconds))
        return milliseconds;
    return static_cast<DWORD>(HostMilliseconds());
}
