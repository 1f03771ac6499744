// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/window_proc.h"
#include "display/display.h"
#include "scene_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct CameraState {
    float pitch, yaw;
    float position[3];
};

CameraState Camera()
{
    return {g_scene->m_pitch,
            g_scene->m_yaw,
            {g_scene->m_position[0], g_scene->m_position[1], g_scene->m_position[2]}};
}

} // namespace

class CameraMovement : public DisplayFixture {
  protected:
    // One MoveCamera at the given frame time with these keys held.
    static void Step(const std::vector<int> &keys, float frameTime = 0.01f)
    {
        ReleaseAllKeys();
        for (int key : keys)
            Hold(key);
        g_scene->m_frameTime = frameTime;
        g_scene->MoveCamera();
    }
};

TEST_F(CameraMovement, KeysMoveAndTurnByTheStepOfOneFrameAtOneHundredPerSecond)
{
    const struct {
        const char *what;
        std::vector<int> keys;
        float dx, dy, dz, dPitch, dYaw;
    } cases[] = {
        {"up", {VK_UP}, 0, 0, -0.25f, 0, 0},
        {"up with shift", {VK_UP, VK_SHIFT}, 0, 0, -0.05f, 0, 0},
        {"left button", {VK_LBUTTON}, 0, 0, -0.25f, 0, 0},
        {"down", {VK_DOWN}, 0, 0, 0.25f, 0, 0},
        {"right button", {VK_RBUTTON}, 0, 0, 0.25f, 0, 0},
        {"up and down cancel", {VK_UP, VK_DOWN}, 0, 0, 0, 0, 0},
        {"up and right button cancel", {VK_UP, VK_RBUTTON}, 0, 0, 0, 0, 0},
        {"page down looks down", {VK_NEXT}, 0, 0, 0, 0.75f, 0},
        {"page up looks up", {VK_PRIOR}, 0, 0, 0, -0.75f, 0},
        {"page down wins over page up", {VK_PRIOR, VK_NEXT}, 0, 0, 0, 0.75f, 0},
        {"right turns right", {VK_RIGHT}, 0, 0, 0, 0, 0.75f},
        {"left turns left", {VK_LEFT}, 0, 0, 0, 0, -0.75f},
        {"right wins over left", {VK_LEFT, VK_RIGHT}, 0, 0, 0, 0, 0.75f},
        {"shift slows turning", {VK_RIGHT, VK_SHIFT}, 0, 0, 0, 0, 0.15f},
        {"movement uses the angles before the turn", {VK_UP, VK_RIGHT}, 0, 0, -0.25f, 0, 0.75f},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenDisplay(800, 600, false));
        Step(c.keys);
        CameraState got = Camera();
        EXPECT_NEAR(got.position[0], 0 + c.dx, 1e-6);
        EXPECT_NEAR(got.position[1], 0 + c.dy, 1e-6);
        EXPECT_NEAR(got.position[2], 15 + c.dz, 1e-6);
        EXPECT_NEAR(got.pitch, c.dPitch, 1e-6);
        EXPECT_NEAR(got.yaw, c.dYaw, 1e-6);
    }
}

TEST_F(CameraMovement, ForwardFollowsTheViewingDirection)
{
    // Turned right by 90 degrees, forward is +x; pitched down by 30, forward drops.
    g_scene->m_yaw = 90;
    Step({VK_UP});
    EXPECT_NEAR(g_scene->m_position[0], 0.25f, 1e-6);
    EXPECT_NEAR(g_scene->m_position[2], 15.0f, 1e-6);
    g_scene->m_yaw = 0;
    g_scene->m_pitch = 30;
    Step({VK_UP});
    EXPECT_NEAR(g_scene->m_position[1], -0.125f, 1e-6);
    EXPECT_NEAR(g_scene->m_position[2], 15.0f - 0.25f * 0.8660254f, 1e-6);
}

TEST_F(CameraMovement, TurningSpeedDoesNotDependOnTheFrameRateAndYawIsNotWrapped)
{
    const float frameTimes[] = {0.01f, 0.004f, 0.04f};
    for (float frameTime : frameTimes) {
        SCOPED_TRACE(frameTime);
        ASSERT_TRUE(OpenDisplay(800, 600, false));
        int frames = int(10.0f / frameTime + 0.5f);
        for (int i = 0; i < frames; ++i)
            Step({VK_RIGHT}, frameTime);
        EXPECT_NEAR(g_scene->m_yaw, 750.0f, 0.05f);
    }
}

TEST_F(CameraMovement, PitchStopsAtNinetyAndForwardThenGoesStraightDown)
{
    float highest = 0;
    for (int i = 0; i < 200; ++i) {
        Step({VK_NEXT});
        highest = std::max(highest, g_scene->m_pitch);
    }
    EXPECT_EQ(highest, 90.0f);
    EXPECT_EQ(g_scene->m_pitch, 90.0f);
    Step({VK_UP});
    EXPECT_EQ(g_scene->m_pitch, 90.0f);
    EXPECT_NEAR(g_scene->m_position[1], -0.25f, 1e-6);
    EXPECT_NEAR(g_scene->m_position[0], 0.0f, 1e-6);
    EXPECT_NEAR(g_scene->m_position[2], 15.0f, 1e-6);
    float lowest = 0;
    for (int i = 0; i < 400; ++i) {
        Step({VK_PRIOR});
        lowest = std::min(lowest, g_scene->m_pitch);
    }
    EXPECT_EQ(lowest, -90.0f);
    EXPECT_EQ(g_scene->m_pitch, -90.0f);
}

TEST_F(CameraMovement, MouseTurnsATenthOfADegreePerPixelWhateverTheFrameTime)
{
    const struct {
        const char *what;
        int dx, dy;
        std::vector<int> keys;
        float frameTime;
        float dPitch, dYaw;
    } cases[] = {
        {"100 px right", 100, 0, {}, 0.01f, 0, 10},
        {"100 px right, slow frame and shift", 100, 0, {VK_SHIFT}, 0.2f, 0, 10},
        {"50 px down tilts down", 0, 50, {}, 0.01f, 5, 0},
        {"left held: the horizontal motion is lost, the vertical kept",
         100,
         50,
         {VK_LEFT},
         0.01f,
         5,
         -0.75f},
        {"page up held: the vertical motion is lost", -30, 50, {VK_PRIOR}, 0.01f, -0.75f, -3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(OpenDisplay(800, 600, false));
        SeamMoveMouse(c.dx, c.dy);
        PumpMessages();
        Step(c.keys, c.frameTime);
        EXPECT_NEAR(g_scene->m_pitch, c.dPitch, 1e-4);
        EXPECT_NEAR(g_scene->m_yaw, c.dYaw, 1e-4);
        EXPECT_EQ(g_scene->m_cursor[0], 400 + c.dx);
        EXPECT_EQ(g_scene->m_cursor[1], 300 + c.dy);
        // The cursor went back to the centre: a still mouse turns nothing in the next frame.
        CameraState before = Camera();
        Step({});
        EXPECT_EQ(g_scene->m_pitch, before.pitch);
        EXPECT_EQ(g_scene->m_yaw, before.yaw);
    }
}

TEST_F(CameraMovement, ResetWithUpHeldPutsTheCameraBackAndThenSteps)
{
    g_scene->m_pitch = 40;
    g_scene->m_yaw = -130;
    g_scene->m_position[0] = 7;
    g_scene->m_position[1] = -3;
    g_scene->m_position[2] = 2;
    Step({kKeyR, VK_UP});
    CameraState got = Camera();
    EXPECT_EQ(got.pitch, 0.0f);
    EXPECT_EQ(got.yaw, 0.0f);
    EXPECT_EQ(got.position[0], 0.0f);
    EXPECT_EQ(got.position[1], 0.0f);
    EXPECT_NEAR(got.position[2], 15.0f - 0.25f, 1e-6);
    EXPECT_EQ(g_keys[kKeyR], 0) << "R is cleared by the reset";
    EXPECT_EQ(g_keys[VK_UP], 1) << "other keys stay";
}
