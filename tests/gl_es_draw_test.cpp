// SPDX-License-Identifier: MIT
// The index lists the device draws from on OpenGL ES, where there are no polygon modes and a flat
// primitive takes its last vertex's colour: the culling of wireframe and point fill as Direct3D
// culls (the same clockwise triangle as the render tests), and the turns that put the vertex the
// desktop's flat shading takes last, winding kept; and the copies of the vertices that a flat
// wireframe or point fill is drawn from, each line's end and each point carrying the normal of
// the triangle's flat corner.
#include "gl_es_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct EsVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Clockwise on the screen (y up in clip space), then the same triangle counter-clockwise; then
// a square as a strip, whose two halves face the same way. Each normal's x and texture u is the
// vertex's own number, which tells the copies' sources apart.
const std::vector<EsVertex> kVertices = {
    {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0}, {0, 0.5f, 0.5f, 1, 0, -1, 1, 0},
    {0.5f, -0.5f, 0.5f, 2, 0, -1, 2, 0},  {-0.5f, -0.5f, 0.5f, 3, 0, -1, 3, 0},
    {0.5f, -0.5f, 0.5f, 4, 0, -1, 4, 0},  {0, 0.5f, 0.5f, 5, 0, -1, 5, 0},
    {-0.5f, -0.5f, 0.5f, 6, 0, -1, 6, 0}, {-0.5f, 0.5f, 0.5f, 7, 0, -1, 7, 0},
    {0.5f, -0.5f, 0.5f, 8, 0, -1, 8, 0},  {0.5f, 0.5f, 0.5f, 9, 0, -1, 9, 0},
};

struct EsCase {
    const char *name;
    GLenum mode;
    GLint first;
    GLsizei count;
    GLenum fill;
    bool flat;
    D3DCULL cull;
    GLenum drawn;
    std::vector<GLuint> indices;
};

void PrintTo(const EsCase &c, std::ostream *out)
{
    *out << c.name;
}

GlPipeline::State StateOf(const EsCase &c)
{
    GlPipeline::State state;
    for (D3DMATRIX *m : {&state.world, &state.view, &state.projection})
        for (int i = 0; i < 4; ++i)
            m->m[i][i] = 1.0f;
    state.raster.fillMode = c.fill;
    state.raster.cullMode = c.cull;
    state.flat = c.flat;
    return state;
}

class EsDrawTable : public ::testing::TestWithParam<EsCase> {};

TEST_P(EsDrawTable, GivesTheIndicesDirect3DWouldDraw)
{
    const EsCase &c = GetParam();
    const GlPipeline::State state = StateOf(c);
    ASSERT_TRUE(GlEsDraw::Needed(state, c.mode));
    std::vector<GLuint> indices;
    const GLenum drawn =
        GlEsDraw::Indices(state, reinterpret_cast<const std::uint8_t *>(kVertices.data()),
                          sizeof(EsVertex), c.mode, c.first, c.count, &indices);
    EXPECT_EQ(drawn, c.drawn);
    EXPECT_EQ(indices, c.indices);
}

// Wireframe edges run (a, b), (b, c), (c, a) in GL's order of the corners.
const EsCase kCases[] = {
    {"FlatStripTurnsEachTriangleToEndOnItsFirst",
     GL_TRIANGLE_STRIP,
     6,
     4,
     GL_FILL,
     true,
     D3DCULL_NONE,
     GL_TRIANGLES,
     {7, 8, 6, 9, 8, 7}},
    {"FlatFanEndsEachTriangleOnItsSecond",
     GL_TRIANGLE_FAN,
     6,
     4,
     GL_FILL,
     true,
     D3DCULL_NONE,
     GL_TRIANGLES,
     {8, 6, 7, 9, 6, 8}},
    {"FlatListFromAnOffset",
     GL_TRIANGLES,
     3,
     3,
     GL_FILL,
     true,
     D3DCULL_CCW,
     GL_TRIANGLES,
     {4, 5, 3}},
    {"FlatLinesRunBackwards", GL_LINES, 0, 4, GL_FILL, true, D3DCULL_NONE, GL_LINES, {1, 0, 3, 2}},
    {"FlatLineStripBecomesBackwardLines",
     GL_LINE_STRIP,
     0,
     3,
     GL_FILL,
     true,
     D3DCULL_NONE,
     GL_LINES,
     {1, 0, 2, 1}},
    {"WireframeCullCounterClockwiseKeepsClockwise",
     GL_TRIANGLES,
     0,
     6,
     GL_LINE,
     false,
     D3DCULL_CCW,
     GL_LINES,
     {0, 1, 1, 2, 2, 0}},
    {"WireframeCullClockwiseKeepsCounterClockwise",
     GL_TRIANGLES,
     0,
     6,
     GL_LINE,
     false,
     D3DCULL_CW,
     GL_LINES,
     {3, 4, 4, 5, 5, 3}},
    {"WireframeWithoutCullingKeepsBoth",
     GL_TRIANGLES,
     0,
     6,
     GL_LINE,
     false,
     D3DCULL_NONE,
     GL_LINES,
     {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3}},
    {"WireframeStripKeepsBothHalvesOfAClockwiseSquare",
     GL_TRIANGLE_STRIP,
     6,
     4,
     GL_LINE,
     false,
     D3DCULL_CCW,
     GL_LINES,
     {6, 7, 7, 8, 8, 6, 8, 7, 7, 9, 9, 8}},
    {"WireframeStripCullsBothHalvesOfAClockwiseSquare",
     GL_TRIANGLE_STRIP,
     6,
     4,
     GL_LINE,
     false,
     D3DCULL_CW,
     GL_LINES,
     {}},
    {"PointFillGivesTheCornersOfWhatIsKept",
     GL_TRIANGLES,
     0,
     6,
     GL_POINT,
     false,
     D3DCULL_CCW,
     GL_POINTS,
     {0, 1, 2}},
};

INSTANTIATE_TEST_SUITE_P(GlEsDraw, EsDrawTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EsCase> &info) {
                             return std::string(info.param.name);
                         });

struct CopyCase {
    const char *name;
    GLenum mode;
    GLint first;
    GLsizei count;
    GLenum fill;
    D3DCULL cull;
    GLenum drawn;
    // For each copy: the vertex it is a copy of, and the vertex its normal comes from.
    std::vector<std::pair<int, int>> copies;
};

void PrintTo(const CopyCase &c, std::ostream *out)
{
    *out << c.name;
}

class EsCopyTable : public ::testing::TestWithParam<CopyCase> {};

TEST_P(EsCopyTable, CarriesTheFlatCornersNormalToWhatGivesTheColour)
{
    const CopyCase &c = GetParam();
    EsCase flat{};
    flat.fill = c.fill;
    flat.cull = c.cull;
    flat.flat = true;
    const GlPipeline::State state = StateOf(flat);
    ASSERT_TRUE(GlEsDraw::Needed(state, c.mode));
    ASSERT_TRUE(GlEsDraw::FromCopies(state, c.mode));
    std::vector<std::uint8_t> bytes;
    const GLenum drawn =
        GlEsDraw::Copies(state, reinterpret_cast<const std::uint8_t *>(kVertices.data()),
                         sizeof(EsVertex), c.mode, c.first, c.count, &bytes);
    EXPECT_EQ(drawn, c.drawn);
    ASSERT_EQ(bytes.size() % GlEsDraw::kCopyStride, 0u);
    std::vector<std::pair<int, int>> copies;
    for (std::size_t at = 0; at < bytes.size(); at += GlEsDraw::kCopyStride) {
        EsVertex copy;
        std::memcpy(&copy, bytes.data() + at, sizeof copy);
        const EsVertex &source = kVertices[static_cast<std::size_t>(copy.u)];
        EXPECT_EQ(copy.x, source.x);
        EXPECT_EQ(copy.y, source.y);
        EXPECT_EQ(copy.z, source.z);
        copies.emplace_back(static_cast<int>(copy.u), static_cast<int>(copy.nx));
    }
    EXPECT_EQ(copies, c.copies);
}

// The strip's triangles are (6, 7, 8), flat by 6, and (8, 7, 9), flat by 7. A line's first end
// keeps its own normal (its flat inputs are not read); its last end, and every point, carries
// the flat corner's.
const CopyCase kCopyCases[] = {
    {"FlatWireframeEndsEveryEdgeOnTheFlatNormal",
     GL_TRIANGLE_STRIP,
     6,
     4,
     GL_LINE,
     D3DCULL_NONE,
     GL_LINES,
     {{6, 6},
      {7, 6},
      {7, 7},
      {8, 6},
      {8, 8},
      {6, 6},
      {8, 8},
      {7, 7},
      {7, 7},
      {9, 7},
      {9, 9},
      {8, 7}}},
    {"FlatWireframeKeepsWhatCullingKeeps",
     GL_TRIANGLES,
     0,
     6,
     GL_LINE,
     D3DCULL_CW,
     GL_LINES,
     {{3, 3}, {4, 3}, {4, 4}, {5, 3}, {5, 5}, {3, 3}}},
    {"FlatWireframeCulledAltogether", GL_TRIANGLE_STRIP, 6, 4, GL_LINE, D3DCULL_CW, GL_LINES, {}},
    {"FlatPointFillGivesEveryCornerTheFlatNormal",
     GL_TRIANGLES,
     0,
     6,
     GL_POINT,
     D3DCULL_CCW,
     GL_POINTS,
     {{1, 0}, {2, 0}, {0, 0}}},
};

INSTANTIATE_TEST_SUITE_P(GlEsDraw, EsCopyTable, ::testing::ValuesIn(kCopyCases),
                         [](const ::testing::TestParamInfo<CopyCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(GlEsDraw, LeavesSolidSmoothDrawsAndPointsToTheDesktopsWay)
{
    EsCase c{};
    c.fill = GL_FILL;
    EXPECT_FALSE(GlEsDraw::Needed(StateOf(c), GL_TRIANGLE_STRIP));
    c.fill = GL_LINE;
    EXPECT_FALSE(GlEsDraw::Needed(StateOf(c), GL_LINES)) << "fill modes are for triangles";
    c.flat = true;
    EXPECT_FALSE(GlEsDraw::Needed(StateOf(c), GL_POINTS)) << "a point has one colour";
}

} // namespace
