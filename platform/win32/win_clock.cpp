// The performance counter and the millisecond clock: SDL's, or the test seam's virtual clock.
#include "seam_internal.h"
#include "win_internal.h"

#include <SDL.h>

BOOL QueryPerformanceFrequency(LARGE_INTEGER *frequency)
{
    if (!frequency)
        return FALSE;
    if (SeamOn()) {
        std::int64_t ticks = 0;
        std::int64_t perSecond = 0;
        if (!SeamCounter(&ticks, &perSecond)) {
            frequency->QuadPart = 0;
            return FALSE;
        }
        frequency->QuadPart = perSecond;
        return TRUE;
    }
    frequency->QuadPart = static_cast<LONGLONG>(SDL_GetPerformanceFrequency());
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER *count)
{
    if (!count)
        return FALSE;
    if (SeamOn()) {
        std::int64_t ticks = 0;
        std::int64_t perSecond = 0;
        if (!SeamCounter(&ticks, &perSecond)) {
            count->QuadPart = 0;
            return FALSE;
        }
        count->QuadPart = ticks;
        return TRUE;
    }
    count->QuadPart = static_cast<LONGLONG>(SDL_GetPerformanceCounter());
    return TRUE;
}

DWORD timeGetTime()
{
    if (SeamOn())
        return SeamMillis();
    return static_cast<DWORD>(SDL_GetTicks64());
}
