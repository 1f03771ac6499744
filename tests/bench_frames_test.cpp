// SPDX-License-Identifier: MIT
// QUORVANE_BENCH_FRAMES=N ends the program by itself, through the normal close, after N frames.
#include "platform/bench/bench_export.h"
#include "platform/testing.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
struct BenchModule {
    int unused;
} g_module;
} // namespace

TEST(BenchFrames, TheProgramClosesItselfAfterTheAskedFrames)
{
    SavedEnvironment saved{"QUORVANE_BENCH_FRAMES"};
    ::setenv("QUORVANE_BENCH_FRAMES", "3", 1);
    BenchInstall();
    SeamEnable();
    SeamSetSecondsPerFrame(0.01);
    ScratchDir dir;
    dir.WriteSettings("fullscreen=n\n");
    // A safety net: without the hook the program would only end here.
    SeamKeyDownAtFrame(50, VK_ESCAPE);

    EXPECT_EQ(WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, const_cast<char *>(""),
                      SW_SHOWNORMAL),
              0);
    EXPECT_EQ(SeamFramesPresented(), 3);
}
