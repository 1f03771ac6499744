// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/settings.h"
#include "app/window_proc.h"
#include "scene/scene_math.h"

#include <cmath>

void Scene::MoveCamera()
{
    if (g_keys[kKeyR]) {
        m_pitch = 0.0f;
        m_yaw = 0.0f;
        m_position[0] = 0.0f;
        m_position[1] = 0.0f;
        m_position[2] = 15.0f;
        g_keys[kKeyR] = 0;
    }

    float step = g_keys[VK_SHIFT] ? m_frameTime * 5.0f : m_frameTime * 25.0f;

    // Both directions use the angles from before this frame's turn.
    float p = m_pitch * kDegreesToRadians<float>;
    float w = m_yaw * kDegreesToRadians<float>;
    float cp = std::cos(p);
    if (g_keys[VK_UP] || g_keys[VK_LBUTTON]) {
        m_position[0] += std::sin(w) * cp * step;
        m_position[1] -= std::sin(p) * step;
        m_position[2] -= std::cos(w) * cp * step;
    }
    if (g_keys[VK_DOWN] || g_keys[VK_RBUTTON]) {
        m_position[0] -= std::sin(w) * cp * step;
        m_position[1] += std::sin(p) * step;
        m_position[2] += std::cos(w) * cp * step;
    }

    // A failed read keeps the position of an earlier frame.
    POINT cursor{m_cursor[0], m_cursor[1]};
    if (GetCursorPos(&cursor)) {
        m_cursor[0] = cursor.x;
        m_cursor[1] = cursor.y;
    }
    std::int32_t centreX = g_settings.width / 2;
    std::int32_t centreY = g_settings.height / 2;
    SetCursorPos(centreX, centreY);
    float mouseTurn = (m_cursor[0] - centreX) * 0.1f;
    float mouseTilt = (m_cursor[1] - centreY) * 0.1f;

    float tilt = g_keys[VK_NEXT] ? 3.0f * step : g_keys[VK_PRIOR] ? -3.0f * step : mouseTilt;
    float turn = g_keys[VK_RIGHT] ? 3.0f * step : g_keys[VK_LEFT] ? -3.0f * step : mouseTurn;
    m_pitch += tilt;
    m_yaw += turn;

    if (m_pitch > 90.0f)
        m_pitch = 90.0f;
    if (m_pitch < -90.0f)
        m_pitch = -90.0f;
}
