// The index lists the device draws from on OpenGL ES, where there are no polygon modes and a flat
// primitive takes its last vertex's colour: the culling of wireframe and point fill as Direct3D
// culls (the same clockwise triangle as the render tests), and the turns that put the vertex the
// desktop's flat shading takes last, winding kept.
#include "gl_es_draw.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct EsVertex {
    float x, y, z, nx, ny, nz, u, v;
};

// Clockwise on the screen (y up in clip space), then the same triangle counter-clockwise; then
// a square as a strip, whose two halves face the same way.
const std::vector<EsVertex> kVertices = {
    {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0}, {0, 0.5f, 0.5f, 0, 0, -1, 0, 0},
    {0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},  {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},
    {0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},  {0, 0.5f, 0.5f, 0, 0, -1, 0, 0},
    {-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0}, {-0.5f, 0.5f, 0.5f, 0, 0, -1, 0, 0},
    {0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},  {0.5f, 0.5f, 0.5f, 0, 0, -1, 0, 0},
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

// Wireframe edges end on the flat corner where they touch it: (b, a), (c, a), (b, c) for a
// triangle whose flat corner is a.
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
     {1, 0, 2, 0, 1, 2}},
    {"WireframeCullClockwiseKeepsCounterClockwise",
     GL_TRIANGLES,
     0,
     6,
     GL_LINE,
     false,
     D3DCULL_CW,
     GL_LINES,
     {4, 3, 5, 3, 4, 5}},
    {"WireframeWithoutCullingKeepsBoth",
     GL_TRIANGLES,
     0,
     6,
     GL_LINE,
     false,
     D3DCULL_NONE,
     GL_LINES,
     {1, 0, 2, 0, 1, 2, 4, 3, 5, 3, 4, 5}},
    {"WireframeStripKeepsBothHalvesOfAClockwiseSquare",
     GL_TRIANGLE_STRIP,
     6,
     4,
     GL_LINE,
     false,
     D3DCULL_CCW,
     GL_LINES,
     {7, 6, 8, 6, 7, 8, 8, 7, 9, 7, 8, 9}},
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
