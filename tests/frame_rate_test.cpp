// SPDX-License-Identifier: MIT
#include "scene/frame_timer.h"
#include "scene/scene.h"

#include "display/display.h"
#include "scene_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(FrameTimer, CounterMeasuresVirtualSecondsSinceTheLastStart)
{
    SeamEnable();
    SeamAdvanceClock(5.0); // the start point is not zero
    FrameTimer timer;
    EXPECT_TRUE(timer.m_useCounter);
    EXPECT_EQ(timer.m_frequency, 1000000);
    EXPECT_EQ(timer.m_startMillis, 0u);
    SeamAdvanceClock(0.25);
    EXPECT_NEAR(timer.Elapsed(), 0.25, 1e-7);
    EXPECT_NEAR(timer.Elapsed(), 0.25, 1e-7); // reading does not restart
    timer.Restart();
    EXPECT_EQ(timer.Elapsed(), 0.0);
    SeamAdvanceClock(0.015);
    EXPECT_NEAR(timer.Elapsed(), 0.015, 1e-7);
}

TEST(FrameTimer, MillisecondClockCountsAcrossItsWrap)
{
    SeamEnable();
    SeamSetNoPerformanceCounter(true);
    SeamSetMilliseconds(0xFFFFFFF0u);
    FrameTimer timer;
    EXPECT_FALSE(timer.m_useCounter);
    EXPECT_EQ(timer.m_frequency, 1000);
    EXPECT_FLOAT_EQ(timer.m_secondsPerTick, 0.001f);
    EXPECT_EQ(timer.m_startMillis, 0xFFFFFFF0u);
    EXPECT_EQ(timer.m_startCount, 0);
    SeamAdvanceClock(0.032); // 16 ms to the wrap, 16 after it
    EXPECT_NEAR(timer.Elapsed(), 0.032, 1e-6);
    timer.Restart();
    SeamAdvanceClock(0.0004); // below a millisecond: nothing to count
    EXPECT_EQ(timer.Elapsed(), 0.0);
}

class FrameRate : public DisplayFixture {
  protected:
    // One measured frame of the given length; the text it shows.
    static std::string Frame(double seconds)
    {
        SeamAdvanceClock(seconds);
        g_scene->UpdateFrameRate();
        return g_scene->m_rateText;
    }
};

TEST_F(FrameRate, SteadyFramesShowTheirAverageOnceMoreThanAFifthOfASecondIsGathered)
{
    const struct {
        double seconds;
        int firstChange; // the frame at which the text first changes
        const char *text;
    } cases[] = {{0.03, 7, "33.33"}, {0.015, 14, "66.67"}, {0.05, 1, "20."}, {0.04, 6, "25."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.seconds);
        ASSERT_TRUE(OpenDisplay(800, 600, false));
        for (int frame = 1; frame <= 30; ++frame) {
            std::string text = Frame(c.seconds);
            EXPECT_FLOAT_EQ(g_scene->m_frameTime, float(c.seconds));
            EXPECT_EQ(text, frame < c.firstChange ? "0." : c.text) << "frame " << frame;
        }
    }
}

TEST_F(FrameRate, OneSlowFrameShowsAtOnceAndTheAverageStartsAfresh)
{
    for (int frame = 0; frame < 7; ++frame)
        Frame(0.03);
    ASSERT_STREQ(g_scene->m_rateText, "33.33");
    Frame(0.01);
    Frame(0.01); // gathered, then thrown away by the slow frame
    EXPECT_EQ(Frame(0.05), "20.");
    EXPECT_EQ(g_scene->m_rateFrames, 0.0f);
    EXPECT_EQ(g_scene->m_rateTime, 0.0f);
    // Had the two 0.01 s frames been kept, the 13th frame of 0.015 s would pass 0.2 s.
    std::vector<std::string> texts;
    for (int frame = 1; frame <= 14; ++frame)
        texts.push_back(Frame(0.015));
    EXPECT_EQ(texts[12], "20.");
    EXPECT_EQ(texts[13], "66.67");
}

TEST_F(FrameRate, MillisecondClockWrapStillMeasuresTheFrame)
{
    SeamSetNoPerformanceCounter(true);
    SeamSetMilliseconds(0xFFFFFFF0u);
    delete g_scene;
    g_scene = new Scene();
    ASSERT_EQ(g_initFailed, 0);
    ASSERT_FALSE(g_scene->m_timer.m_useCounter);
    EXPECT_EQ(Frame(0.05), "20."); // across the wrap
    EXPECT_FLOAT_EQ(g_scene->m_frameTime, 0.05f);
    EXPECT_EQ(Frame(0.0004), "20."); // a zero frame counts but divides nothing
    EXPECT_EQ(g_scene->m_frameTime, 0.0f);
    EXPECT_EQ(g_scene->m_rateFrames, 1.0f);
}
