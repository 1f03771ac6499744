// SPDX-License-Identifier: MIT
#include "scene/scene.h"
#include "scene/scene_math.h"

#include "display/display.h"
#include "scene_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Point {
    double x, y, z;
};

Point Transform(const D3DMATRIX &m, Point p)
{
    double in[4] = {p.x, p.y, p.z, 1.0};
    double out[4] = {0, 0, 0, 0};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            out[j] += in[k] * m.m[k][j];
    return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

// The documented viewing direction for a pitch and yaw in degrees.
Point ViewDirection(double pitch, double yaw)
{
    double p = pitch * 0.017453292, w = yaw * 0.017453292;
    return {std::sin(w) * std::cos(p), -std::sin(p), -std::cos(w) * std::cos(p)};
}

} // namespace

TEST(Projection, DefaultFullScreenSizeGivesTheDocumentedMatrix)
{
    D3DMATRIX m = BuildProjectionMatrix(800, 600);
    const float expected[4][4] = {
        {1.8106600f, 0, 0, 0}, {0, 2.4142134f, 0, 0}, {0, 0, 1.001001f, 1}, {0, 0, -0.1001001f, 0}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.m[i][j], expected[i][j], 2e-7) << i << "," << j;
}

TEST(Projection, ZeroHeightGivesInfiniteOrUndefinedAspectWithoutTrapping)
{
    const struct {
        int width, height;
        bool xScaleNan;
    } sizes[] = {{800, 0, false}, {0, 0, true}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        D3DMATRIX m = BuildProjectionMatrix(s.width, s.height);
        if (s.xScaleNan)
            EXPECT_TRUE(std::isnan(m.m[0][0]));
        else
            EXPECT_EQ(m.m[0][0], 0.0f);
        EXPECT_NEAR(m.m[1][1], 2.4142134f, 2e-7);
        EXPECT_NEAR(m.m[2][2], 1.001001f, 2e-7);
        EXPECT_NEAR(m.m[3][2], -0.1001001f, 2e-7);
    }
}

TEST(Projection, DepthRunsFromNearToFarPlane)
{
    D3DMATRIX m = BuildProjectionMatrix(640, 480);
    EXPECT_NEAR(Transform(m, {0, 0, 0.1}).z, 0.0, 1e-6);
    EXPECT_NEAR(Transform(m, {0, 0, 100}).z, 1.0, 1e-6);
    // The top edge of the 45-degree view maps to y = 1.
    EXPECT_NEAR(Transform(m, {0, std::tan(3.14159265358979 / 8) * 10, 10}).y, 1.0, 1e-6);
}

TEST(WorldMatrix, CameraStatesPutWorldPointsWhereTheCameraSeesThem)
{
    const struct {
        const char *what;
        float pitch, yaw;
        float position[3];
        float spin;
        Point model;
        Point camera;
    } cases[] = {
        {"centre ahead", 0, 0, {0, 0, 15}, 0, {0, 0, 0}, {0, 0, 15}},
        {"seam point nearest", 0, 0, {0, 0, 15}, 0, {0, 0, 5}, {0, 0, 10}},
        {"+x is right", 0, 0, {0, 0, 15}, 0, {1, 0, 0}, {1, 0, 15}},
        {"+y is up", 0, 0, {0, 0, 15}, 0, {0, 1, 0}, {0, 1, 15}},
        {"spin moves the front right", 0, 0, {0, 0, 15}, 30, {0, 0, 5}, {2.5, 0, 15 - 4.3301270}},
        {"spin 90", 0, 0, {0, 0, 15}, 90, {0, 0, 5}, {5, 0, 15}},
        {"camera itself", 20, -35, {3, -2, 9}, 0, {3, -2, 9}, {0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Point got = Transform(BuildWorldMatrix(c.pitch, c.yaw, c.position, c.spin), c.model);
        EXPECT_NEAR(got.x, c.camera.x, 2e-5);
        EXPECT_NEAR(got.y, c.camera.y, 2e-5);
        EXPECT_NEAR(got.z, c.camera.z, 2e-5);
    }
}

TEST(WorldMatrix, ViewingDirectionBecomesStraightAhead)
{
    const struct {
        float pitch, yaw;
        float position[3];
    } states[] = {
        {0, 0, {0, 0, 15}},     {30, 0, {0, 0, 15}}, {0, 90, {1, 2, 3}},
        {-45, 120, {-4, 1, 8}}, {90, 0, {0, 7, 0}},  {20, -400, {2, 2, 2}},
    };
    for (const auto &s : states) {
        SCOPED_TRACE(testing::Message() << "pitch " << s.pitch << " yaw " << s.yaw);
        Point d = ViewDirection(s.pitch, s.yaw);
        Point ahead{s.position[0] + 7 * d.x, s.position[1] + 7 * d.y, s.position[2] + 7 * d.z};
        Point got = Transform(BuildWorldMatrix(s.pitch, s.yaw, s.position, 0), ahead);
        EXPECT_NEAR(got.x, 0.0, 2e-5);
        EXPECT_NEAR(got.y, 0.0, 2e-5);
        EXPECT_NEAR(got.z, 7.0, 2e-5);
    }
}

TEST(WorldMatrix, PositiveYawLooksRightAndPositivePitchLooksDown)
{
    // Turned right by 90 degrees the camera looks along +x; pitched by 90 it looks down -y.
    float start[3] = {0, 0, 0};
    Point right = Transform(BuildWorldMatrix(0, 90, start, 0), {1, 0, 0});
    EXPECT_NEAR(right.z, 1.0, 1e-6);
    Point down = Transform(BuildWorldMatrix(90, 0, start, 0), {0, -1, 0});
    EXPECT_NEAR(down.z, 1.0, 1e-6);
}

// SetProjection hands the matrix to the device as the projection transform.
class SetProjectionOnDevice : public DisplayFixture {};

TEST_F(SetProjectionOnDevice, SetsTheProjectionTransformForEachSize)
{
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {0, 0}, {1024, 0}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        SeamClearDeviceLog();
        SetProjection(s.width, s.height);
        ASSERT_EQ(SeamDeviceLog().size(), 1u);
        const SeamCall &call = SeamDeviceLog()[0];
        EXPECT_EQ(call.name, "SetTransform");
        ASSERT_EQ(call.args.size(), 17u);
        EXPECT_EQ(call.args[0], D3DTS_PROJECTION);
        D3DMATRIX expected = BuildProjectionMatrix(s.width, s.height);
        for (int i = 0; i < 16; ++i) {
            float want = expected.m[i / 4][i % 4];
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(call.args[1 + i])) << i;
            else
                EXPECT_FLOAT_EQ(float(call.args[1 + i]), want) << i;
        }
    }
}
