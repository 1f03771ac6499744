// SPDX-License-Identifier: MIT
// Full screen where the display mode cannot change: the picture is scaled over the desktop, and
// the program must still see the size it asked for, or its projection stretches the sphere.
#include "app/settings.h"
#include "platform/d3d8.h"
#include "platform/testing.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ScaledModule {
    int unused;
} g_module;

// The x and y scale of every projection set, in order.
std::vector<std::pair<float, float>> Projections()
{
    std::vector<std::pair<float, float>> found;
    for (const SeamCall &call : SeamDeviceLog())
        if (call.name == "SetTransform" && call.args.size() == 17 &&
            call.args[0] == D3DTS_PROJECTION)
            found.emplace_back(float(call.args[1]), float(call.args[6]));
    return found;
}

} // namespace

TEST(ScaledFullScreen, ClientKeepsTheAskedSizeSoTheSphereKeepsItsShape)
{
    SeamEnable();
    SeamSetDesktopMode(1024, 768, 32);
    ScratchDir dir;
    dir.WriteSettings("fullscreen=y\nwidth=800\nheight=400\n");
    RECT client = {};
    SeamOnPresent([&](int frame) {
        if (frame == 2)
            GetClientRect(SeamProgramWindow(), &client);
    });
    SeamKeyDownAtFrame(3, VK_ESCAPE);

    EXPECT_EQ(WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, const_cast<char *>(""),
                      SW_SHOWNORMAL),
              0);

    EXPECT_EQ(client.right, 800);
    EXPECT_EQ(client.bottom, 400);
    const auto projections = Projections();
    ASSERT_FALSE(projections.empty());
    for (const auto &[xs, ys] : projections)
        EXPECT_NEAR(ys / xs, 2.0f, 1e-5) << "a projection of another aspect than 800 x 400";
}
