// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "platform/crt.h"

void Scene::UpdateFrameRate()
{
    m_frameTime = static_cast<float>(m_timer.Elapsed());
    m_timer.Restart();
    if (m_frameTime > 0.04) {
        // One slow frame shows its own rate at once and drops the frames gathered so far.
        m_frameRate = 1.0f / m_frameTime;
        m_rateTime = 0.0f;
        m_rateFrames = 0.0f;
    } else {
        m_rateTime += m_frameTime;
        m_rateFrames += 1.0f;
        if (m_rateTime > 0.2) {
            m_frameRate = m_rateFrames / m_rateTime;
            m_rateTime = 0.0f;
            m_rateFrames = 0.0f;
        }
    }
    FormatRate(m_frameRate, m_rateText);
}

void FormatRate(double rate, char *text)
{
    _gcvt(rate, 4, text);
}
