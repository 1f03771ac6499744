// SPDX-License-Identifier: MIT
// Wall-clock seconds since a start point, on the performance counter or the millisecond clock.
#pragma once

#include <cstdint>

class FrameTimer {
  public:
    FrameTimer();
    double Elapsed();
    void Restart();

    std::int64_t m_frequency;
    float m_secondsPerTick;
    std::uint32_t m_startMillis;
    bool m_useCounter;
    std::int64_t m_startCount;
};
