// SPDX-License-Identifier: MIT
#include "scene/frame_timer.h"

#include "platform/win32.h"

FrameTimer::FrameTimer()
{
    m_startMillis = 0;
    m_startCount = 0;
    LARGE_INTEGER frequency;
    frequency.QuadPart = 0;
    bool haveCounter = QueryPerformanceFrequency(&frequency) != FALSE;
    m_frequency = frequency.QuadPart;
    // A counter without a positive frequency could not measure anything.
    if (haveCounter && m_frequency > 0) {
        LARGE_INTEGER count;
        count.QuadPart = 0;
        QueryPerformanceCounter(&count);
        m_startCount = count.QuadPart;
        m_useCounter = true;
        m_secondsPerTick = static_cast<float>(1.0 / static_cast<double>(m_frequency));
    } else {
        m_useCounter = false;
        m_startMillis = timeGetTime();
        m_frequency = 1000;
        m_secondsPerTick = 0.001f;
    }
}

double FrameTimer::Elapsed()
{
    if (m_useCounter) {
        LARGE_INTEGER now;
        now.QuadPart = m_startCount;
        QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - m_startCount) * m_secondsPerTick;
    }
    // Unsigned difference: a wrap of the clock since the start still counts right.
    std::uint32_t ticks = timeGetTime() - m_startMillis;
    return static_cast<double>(ticks) * m_secondsPerTick;
}

void FrameTimer::Restart()
{
    if (m_useCounter) {
        LARGE_INTEGER now;
        now.QuadPart = m_startCount;
        QueryPerformanceCounter(&now);
        m_startCount = now.QuadPart;
    } else {
        m_startMillis = timeGetTime();
    }
}
