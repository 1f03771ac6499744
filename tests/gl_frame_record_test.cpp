// SPDX-License-Identifier: MIT
// The front buffer's bookkeeping, without GL: what a frame's record keeps and when it alone makes
// the frame, and what Present does with a frame.
#include "gl_frame_record.h"
#include "gl_front_buffer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

const DWORD kColorAndDepth = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;

struct ReplayCase {
    const char *name;
    enum First { kNothing, kClear, kDraw, kText } first;
    DWORD flags;   // of the clear
    bool withRect; // the clear is of a rectangle
    bool spoilt;
    bool hasDepth;
    bool replayable;
};

void PrintTo(const ReplayCase &c, std::ostream *out)
{
    *out << c.name;
}

class RecordReplayable : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(RecordReplayable, OnlyWhenTheFirstStepClearsAllThatTheFrameHas)
{
    const ReplayCase &c = GetParam();
    GlFrameRecord record;
    const D3DRECT rect = {0, 0, 10, 10};
    const GlTextQuad quad = {0, 0, 8, 8, 0, 0, 1, 1};
    switch (c.first) {
    case ReplayCase::kNothing:
        break;
    case ReplayCase::kClear:
        record.AddClear(c.flags, 0xFF000000, 1.0f, 0, c.withRect ? 1 : 0, &rect);
        break;
    case ReplayCase::kDraw:
        record.AddDraw(GlPipeline::State(), 1, 5, 32, 0, GL_TRIANGLES, 0, 3);
        break;
    case ReplayCase::kText:
        record.AddText(1, &quad, 1, 0xFFFFFFFF, RECT{0, 0, 100, 100});
        break;
    }
    // What follows the first step does not matter.
    record.AddClear(kColorAndDepth, 0, 1.0f, 0, 0, nullptr);
    if (c.spoilt)
        record.Spoil();
    EXPECT_EQ(record.Replayable(c.hasDepth), c.replayable);
}

const ReplayCase kReplayCases[] = {
    {"ColourAndDepthCleared", ReplayCase::kClear, kColorAndDepth, false, false, true, true},
    {"StencilClearedAlong", ReplayCase::kClear, kColorAndDepth | D3DCLEAR_STENCIL, false, false,
     true, true},
    {"ColourOnlyWithoutDepth", ReplayCase::kClear, D3DCLEAR_TARGET, false, false, false, true},
    {"ColourOnlyWithDepth", ReplayCase::kClear, D3DCLEAR_TARGET, false, false, true, false},
    {"DepthOnly", ReplayCase::kClear, D3DCLEAR_ZBUFFER, false, false, true, false},
    {"ARectangleCleared", ReplayCase::kClear, kColorAndDepth, true, false, true, false},
    {"SpoiltByAChange", ReplayCase::kClear, kColorAndDepth, false, true, true, false},
    {"ADrawFirst", ReplayCase::kDraw, 0, false, false, false, false},
    {"TextFirst", ReplayCase::kText, 0, false, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, RecordReplayable, ::testing::ValuesIn(kReplayCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(FrameRecord, ReadsEachResourceByItsKind)
{
    GlFrameRecord record;
    const GlTextQuad quad = {0, 0, 8, 8, 0, 0, 1, 1};
    record.AddDraw(GlPipeline::State(), 1, 7, 32, 9, GL_TRIANGLES, 0, 3);
    record.AddText(3, &quad, 1, 0xFFFFFFFF, RECT{0, 0, 100, 100});
    const struct {
        GlResource kind;
        GLuint name;
        bool read;
    } cases[] = {{GlResource::kVertexBuffer, 7, true}, {GlResource::kTexture, 9, true},
                 {GlResource::kAtlas, 3, true},        {GlResource::kVertexBuffer, 9, false},
                 {GlResource::kTexture, 7, false},     {GlResource::kAtlas, 7, false},
                 {GlResource::kVertexBuffer, 3, false}};
    for (const auto &c : cases)
        EXPECT_EQ(record.Reads(c.kind, c.name), c.read) << int(c.kind) << " " << c.name;
    record.Reset();
    EXPECT_FALSE(record.Reads(GlResource::kVertexBuffer, 7)) << "after Reset";
}

// Two glyphs of a 16 x 16 atlas drawn, texels [2, 6) and [7, 10) across, rows [0, 8), with a
// blank texel between: a change is read where it meets the texels they may sample, those nearest
// to their texture coordinates, the texel just past an edge among them.
TEST(FrameRecord, ReadsAnAreaOfAnAtlasWhereItsQuadsSample)
{
    GlFrameRecord record;
    const float t = 1.0f / 16;
    const GlTextQuad quads[] = {{0, 0, 4, 8, 2 * t, 0, 6 * t, 8 * t},
                                {4, 0, 7, 8, 7 * t, 0, 10 * t, 8 * t}};
    record.AddText(3, quads, 2, 0xFFFFFFFF, RECT{0, 0, 100, 100});
    // Areas as the text renderer gives them: the changed texels and a quarter texel around.
    auto texels = [t](float x0, float y0, float x1, float y1) {
        return GlAtlasArea{(x0 - 0.25f) * t, (y0 - 0.25f) * t, (x1 + 0.25f) * t, (y1 + 0.25f) * t};
    };
    const struct {
        const char *name;
        GLuint atlas;
        GlAtlasArea area;
        bool read;
    } cases[] = {
        {"a glyph's own texels", 3, texels(3, 2, 4, 3), true},
        {"the gap texel a quad's high edge may round to", 3, texels(10, 0, 11, 8), true},
        {"the gap texel a quad's low edge may round to", 3, texels(1, 0, 2, 8), true},
        {"a new glyph past the gap after the last", 3, texels(11, 0, 14, 8), false},
        {"a new row past the gap below the glyphs", 3, texels(0, 9, 16, 16), false},
        {"another atlas", 4, texels(3, 2, 4, 3), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(record.Reads(GlResource::kAtlas, c.atlas, &c.area), c.read) << c.name;
}

TEST(FrameRecord, KeepsCopiesOfRectanglesQuadsAndStates)
{
    GlFrameRecord record;
    D3DRECT rects[2] = {{0, 0, 1, 1}, {2, 2, 3, 3}};
    GlTextQuad quads[2] = {{0, 0, 1, 1, 0, 0, 1, 1}, {4, 4, 5, 5, 0, 0, 1, 1}};
    record.AddClear(D3DCLEAR_TARGET, 0, 1.0f, 0, 1, &rects[0]);
    record.AddClear(D3DCLEAR_TARGET, 0, 1.0f, 0, 2, rects);
    record.AddText(1, &quads[1], 1, 0xFFFFFFFF, RECT{0, 0, 10, 10});
    record.AddText(1, quads, 2, 0xFF00FF00, RECT{0, 0, 10, 10});
    rects[0].x2 = rects[1].x2 = 99;
    quads[0].x1 = quads[1].x1 = 99;

    const std::vector<GlFrameRecord::Step> &steps = record.Steps();
    ASSERT_EQ(steps.size(), 4u);
    ASSERT_EQ(steps[1].count, 2u);
    EXPECT_EQ(record.RectsOf(steps[0])[0].x2, 1);
    EXPECT_EQ(record.RectsOf(steps[1])[0].x2, 1);
    EXPECT_EQ(record.RectsOf(steps[1])[1].x2, 3);
    ASSERT_EQ(steps[3].count, 2u);
    EXPECT_EQ(record.QuadsOf(steps[2])[0].x1, 5.0f);
    EXPECT_EQ(record.QuadsOf(steps[3])[0].x1, 1.0f);
    EXPECT_EQ(record.QuadsOf(steps[3])[1].x1, 5.0f);
    EXPECT_EQ(steps[3].color, 0xFF00FF00u);
}

TEST(FrameRecord, DrawsOfOneVersionShareTheirStates)
{
    GlPipeline::State lit, unlit;
    unlit.lighting = false;
    GlFrameRecord record;
    record.AddDraw(lit, 4, 1, 32, 0, GL_TRIANGLES, 0, 3);
    record.AddDraw(lit, 4, 1, 32, 0, GL_TRIANGLES, 3, 3);
    record.AddDraw(unlit, 5, 1, 32, 0, GL_TRIANGLES, 6, 3);
    const std::vector<GlFrameRecord::Step> &steps = record.Steps();
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(&record.StateOf(steps[0]), &record.StateOf(steps[1]));
    EXPECT_TRUE(record.StateOf(steps[1]).lighting);
    EXPECT_FALSE(record.StateOf(steps[2]).lighting);
    EXPECT_EQ(steps[2].first, 6);

    // The next frame starts without states, though the version it starts with is the last one.
    record.Reset();
    record.AddDraw(unlit, 5, 1, 32, 0, GL_TRIANGLES, 0, 3);
    ASSERT_EQ(record.Steps().size(), 1u);
    EXPECT_FALSE(record.StateOf(record.Steps()[0]).lighting);
}

struct PlanCase {
    const char *name;
    bool intoWindow, fits, replayable, read, copyAsked;
    GlPresent plan;
};

void PrintTo(const PlanCase &c, std::ostream *out)
{
    *out << c.name;
}

class PresentPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PresentPlan, FollowsWhereTheFrameWentAndWhatItsRecordAllows)
{
    const PlanCase &c = GetParam();
    EXPECT_EQ(GlPlanPresent(c.intoWindow, c.fits, c.replayable, c.read, c.copyAsked), c.plan);
    EXPECT_EQ(GlShownFromWindow(c.plan), c.intoWindow && c.fits);
}

const PlanCase kPlanCases[] = {
    {"InTheImages", false, false, false, false, false, GlPresent::kImage},
    {"InTheImagesWhateverElse", false, true, true, true, true, GlPresent::kImage},
    {"KeptAsItsRecord", true, true, true, false, false, GlPresent::kWindowAsRecord},
    {"CopiedWhileReadFrameAfterFrame", true, true, true, true, false, GlPresent::kWindowAsCopy},
    {"CopiedWhenAHookAsks", true, true, true, false, true, GlPresent::kWindowAsCopy},
    {"CopiedWhenTheRecordIsNotEnough", true, true, false, false, false, GlPresent::kWindowAsCopy},
    {"ResizedDrawnFromItsRecord", true, false, true, false, false, GlPresent::kImageFromRecord},
    {"ResizedAndReadDrawnFromItsRecord", true, false, true, true, false,
     GlPresent::kImageFromRecord},
    {"ResizedCopiedWhenAHookAsks", true, false, true, false, true, GlPresent::kImageFromWindow},
    {"ResizedCopiedWhenTheRecordIsNotEnough", true, false, false, false, false,
     GlPresent::kImageFromWindow},
};

INSTANTIATE_TEST_SUITE_P(Cases, PresentPlan, ::testing::ValuesIn(kPlanCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
