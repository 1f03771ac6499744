// SPDX-License-Identifier: MIT
// What the device really draws: the emulated fixed-function states read back from the frames
// it presents, 16-bit back buffers, multisampling, the front buffer and the text pass.
#include "d3d8_test_support.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

const std::uint8_t kTexR = 200, kTexG = 100, kTexB = 50;
const D3DCOLOR kBackground = 0xFF0000FF;

// Pixel of normalised device coordinates (x right, y up) in the test's back buffer.
int Px(float x)
{
    return static_cast<int>((x + 1.0f) * 0.5f * DeviceTest::kWidth);
}
int Py(float y)
{
    return static_cast<int>((1.0f - y) * 0.5f * DeviceTest::kHeight);
}
std::uint32_t At(const SeamImage &image, float x, float y)
{
    return image.Pixel(Px(x), Py(y));
}

int Channel(std::uint32_t rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 0xFF);
}

class RenderTest : public DeviceTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeviceTest::SetUp());
        ASSERT_EQ(Create(Windowed()), D3D_OK);
        SceneStates();
    }

    void TearDown() override
    {
        if (m_texture)
            m_texture->Release();
        DeviceTest::TearDown();
    }

    // The states the demo's scene sets, with a texture of one colour and projection identity,
    // so vertex positions are clip coordinates.
    void SceneStates()
    {
        IdentityTransforms();
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        SetMaterial(1, 1, 1);
        D3DLIGHT8 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 0};
        light.Direction = {0, 0, 1};
        light.Range = 1000;
        m_device->SetLight(0, &light);
        m_device->LightEnable(0, TRUE);
        m_device->SetRenderState(D3DRS_AMBIENT, 0);
        m_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        m_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        m_texture = SolidTexture(kTexR, kTexG, kTexB);
        m_device->SetTexture(0, m_texture);
        m_device->SetVertexShader(0x112);
    }

    void SetMaterial(float r, float g, float b)
    {
        D3DMATERIAL8 material{};
        material.Diffuse = {r, g, b, 1};
        material.Ambient = {r, g, b, 1};
        m_device->SetMaterial(&material);
    }

    void Draw(D3DPRIMITIVETYPE type, const std::vector<TestVertex> &vertices, UINT count)
    {
        IDirect3DVertexBuffer8 *buffer = Buffer(vertices);
        m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
        EXPECT_EQ(m_device->DrawPrimitive(type, 0, count), D3D_OK);
        buffer->Release();
    }

    // Clears, draws inside a scene and presents.
    void Show(const std::function<void()> &draw)
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
        m_device->BeginScene();
        draw();
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
    }

    // Shows a frame and reads it back.
    SeamImage Frame(const std::function<void()> &draw)
    {
        Show(draw);
        return SeamReadFrontBuffer();
    }

    IDirect3DTexture8 *m_texture = nullptr;
};

// A sphere-like quad: a fan around a centre that faces the viewer, corners turned away by
// the same angle (N.L = 1/sqrt(3) there).
std::vector<TestVertex> Dome()
{
    const float s = 1.0f / std::sqrt(3.0f);
    return {{0, 0, 0.5f, 0, 0, -1, 0.5f, 0.5f},   {-0.8f, -0.8f, 0.5f, -s, -s, -s, 0, 1},
            {-0.8f, 0.8f, 0.5f, -s, s, -s, 0, 0}, {0.8f, 0.8f, 0.5f, s, s, -s, 1, 0},
            {0.8f, -0.8f, 0.5f, s, -s, -s, 1, 1}, {-0.8f, -0.8f, 0.5f, -s, -s, -s, 0, 1}};
}

// Two triangles of a strip; only vertex 1 faces the light.
std::vector<TestVertex> Strip()
{
    return {{-0.8f, -0.8f, 0.5f, 1, 0, 0, 0, 1},
            {-0.8f, 0.8f, 0.5f, 0, 0, -1, 0, 0},
            {0.8f, -0.8f, 0.5f, 1, 0, 0, 1, 1},
            {0.8f, 0.8f, 0.5f, 1, 0, 0, 1, 0}};
}

std::vector<TestVertex> Square(float z)
{
    return {{-0.9f, -0.9f, z, 0, 0, -1, 0, 1},
            {-0.9f, 0.9f, z, 0, 0, -1, 0, 0},
            {0.9f, -0.9f, z, 0, 0, -1, 1, 1},
            {0.9f, 0.9f, z, 0, 0, -1, 1, 0}};
}

struct RenderCase {
    const char *name;
    std::function<void(RenderTest *)> draw;
    std::function<void(const SeamImage &)> check;
};

void PrintTo(const RenderCase &c, std::ostream *os)
{
    *os << c.name;
}

class RenderTable : public RenderTest, public ::testing::WithParamInterface<RenderCase> {
  public:
    void DrawDome() { Draw(D3DPT_TRIANGLEFAN, Dome(), 4); }
    void DrawStrip() { Draw(D3DPT_TRIANGLESTRIP, Strip(), 2); }
    // A red square in front drawn before a green one behind, texture off.
    void DrawNearThenFar()
    {
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        SetMaterial(1, 0, 0);
        Draw(D3DPT_TRIANGLESTRIP, Square(0.2f), 2);
        SetMaterial(0, 1, 0);
        Draw(D3DPT_TRIANGLESTRIP, Square(0.8f), 2);
    }
    // One triangle, clockwise as seen on screen.
    void DrawClockwise()
    {
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        Draw(D3DPT_TRIANGLELIST,
             {{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},
              {0, 0.5f, 0.5f, 0, 0, -1, 0, 0},
              {0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0}},
             1);
    }
    // Small squares centred at (x, y) from now on.
    void PlaceSquares(float x, float y)
    {
        D3DMATRIX world{};
        world.m[0][0] = world.m[1][1] = 0.2f;
        world.m[2][2] = world.m[3][3] = 1.0f;
        world.m[3][0] = x;
        world.m[3][1] = y;
        m_device->SetTransform(D3DTS_WORLD, &world);
    }
    // A square of one colour at depth z, texture off.
    void DrawSquare(float r, float g, float b, D3DSHADEMODE shade, float z = 0.5f)
    {
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_device->SetRenderState(D3DRS_SHADEMODE, shade);
        SetMaterial(r, g, b);
        Draw(D3DPT_TRIANGLESTRIP, Square(z), 2);
    }
    IDirect3DDevice8 *Device() { return m_device; }
};

const float kDimmed = 0.25f + 0.75f / std::sqrt(3.0f); // lighting three quarters out to a corner

const RenderCase g_renderCases[] = {
    {"LitCentreShowsTheTexture", [](RenderTest *t) { static_cast<RenderTable *>(t)->DrawDome(); },
     [](const SeamImage &f) { ExpectNear(At(f, 0, 0), kTexR, kTexG, kTexB, 3, "centre"); }},
    {"LitSideTurnedAwayIsDarker", [](RenderTest *t) { static_cast<RenderTable *>(t)->DrawDome(); },
     [](const SeamImage &f) {
         ExpectNear(At(f, 0.6f, 0.6f), kTexR * kDimmed, kTexG * kDimmed, kTexB * kDimmed, 6,
                    "towards a corner");
     }},
    {"UnlitShowsTheFullTexture",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
         r->DrawDome();
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, 0.6f, 0.6f), kTexR, kTexG, kTexB, 3, "towards a corner");
     }},
    {"TextureDisabledShowsGreyLighting",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
         r->DrawDome();
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, 0, 0), 255, 255, 255, 3, "centre");
         const int grey = static_cast<int>(255 * kDimmed);
         ExpectNear(At(f, 0.6f, 0.6f), grey, grey, grey, 6, "towards a corner");
     }},
    {"UnlitWithoutTextureIsWhite",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
         r->Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
         r->DrawDome();
     },
     [](const SeamImage &f) { ExpectNear(At(f, 0.6f, 0.6f), 255, 255, 255, 1, "corner"); }},
    {"SelectArgumentsPickTextureOrDiffuse",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
         r->Device()->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TEXTURE);
         r->DrawDome();
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, 0.6f, 0.6f), kTexR, kTexG, kTexB, 3, "texture alone, unlit by it");
     }},
    {"WireframeShowsTheBackgroundBetweenEdges",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
         r->DrawDome();
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, 0, 0.5f), 0, 0, 255, 0, "inside a triangle");
         int edge = 0;
         for (int y = Py(0.8f) - 1; y <= Py(0.8f) + 1; ++y)
             edge = std::max(edge, Channel(f.Pixel(Px(0), y), 16));
         EXPECT_GT(edge, 60) << "the top edge";
     }},
    {"GouraudBlendsTheVertexColours",
     [](RenderTest *t) { static_cast<RenderTable *>(t)->DrawStrip(); },
     [](const SeamImage &f) {
         ExpectNear(At(f, 0.4f, 0.4f), kTexR / 4, kTexG / 4, kTexB / 4, 5, "second triangle");
     }},
    {"FlatTakesEachTrianglesFirstVertex",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
         r->DrawStrip();
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, -0.4f, -0.4f), 0, 0, 0, 1, "first triangle, from vertex 0");
         ExpectNear(At(f, 0.4f, 0.4f), kTexR, kTexG, kTexB, 3, "second triangle, from vertex 1");
     }},
    // Each shade mode draws with a program of its own: going back to one must bring it the
    // transform set while the other was in use.
    {"ShadeModeSwitchBackKeepsTheLatestTransform",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->PlaceSquares(-0.5f, 0);
         r->DrawSquare(1, 0, 0, D3DSHADE_GOURAUD);
         r->PlaceSquares(0.5f, 0);
         r->DrawSquare(0, 1, 0, D3DSHADE_FLAT);
         r->DrawSquare(1, 1, 1, D3DSHADE_GOURAUD, 0.25f);
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, -0.5f, 0), 255, 0, 0, 1, "first square, left");
         ExpectNear(At(f, 0.5f, 0), 255, 255, 255, 1, "third square, over the second");
     }},
    // Lighting on and off draw with programs of their own: the lit one, taken up again, must have
    // the material set while the unlit one was in use.
    {"LightingSwitchBackKeepsTheLatestMaterial",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->PlaceSquares(-0.5f, 0);
         r->DrawSquare(1, 0, 0, D3DSHADE_GOURAUD);
         r->Device()->SetRenderState(D3DRS_LIGHTING, FALSE);
         r->PlaceSquares(0.5f, 0);
         r->DrawSquare(0, 0, 1, D3DSHADE_GOURAUD);
         r->Device()->SetRenderState(D3DRS_LIGHTING, TRUE);
         r->DrawSquare(0, 1, 0, D3DSHADE_GOURAUD, 0.25f);
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, -0.5f, 0), 255, 0, 0, 1, "first square, left");
         ExpectNear(At(f, 0.5f, 0), 0, 255, 0, 1, "third square, over the white one");
     }},
    {"DepthTestKeepsTheNearer",
     [](RenderTest *t) { static_cast<RenderTable *>(t)->DrawNearThenFar(); },
     [](const SeamImage &f) { ExpectNear(At(f, 0, 0), 255, 0, 0, 1, "centre"); }},
    {"DepthOffDrawsInOrder",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
         r->DrawNearThenFar();
     },
     [](const SeamImage &f) { ExpectNear(At(f, 0, 0), 0, 255, 0, 1, "centre"); }},
    {"DepthWithoutWritesDrawsInOrder",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
         r->DrawNearThenFar();
     },
     [](const SeamImage &f) { ExpectNear(At(f, 0, 0), 0, 255, 0, 1, "centre"); }},
    {"DepthGreaterKeepsTheFarther",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
         r->Device()->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0);
         r->DrawNearThenFar();
     },
     [](const SeamImage &f) { ExpectNear(At(f, 0, 0), 0, 255, 0, 1, "centre"); }},
    {"CullCounterClockwiseKeepsClockwise",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
         r->DrawClockwise();
     },
     [](const SeamImage &f) { ExpectNear(At(f, 0, -0.2f), kTexR, kTexG, kTexB, 3, "inside"); }},
    {"CullClockwiseDropsClockwise",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
         r->DrawClockwise();
     },
     [](const SeamImage &f) { ExpectNear(At(f, 0, -0.2f), 0, 0, 255, 0, "inside"); }},
    {"AmbientLightsWhatFacesAway",
     [](RenderTest *t) {
         auto *r = static_cast<RenderTable *>(t);
         r->Device()->SetRenderState(D3DRS_AMBIENT, 0xFF808080);
         r->Device()->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_FLAT);
         r->DrawStrip();
     },
     [](const SeamImage &f) {
         ExpectNear(At(f, -0.4f, -0.4f), kTexR / 2, kTexG / 2, kTexB / 2, 3, "turned away");
     }},
};

TEST_P(RenderTable, ShowsWhatTheStatesAskFor)
{
    const RenderCase &c = GetParam();
    const SeamImage frame = Frame([&] { c.draw(this); });
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    ExpectNear(frame.Pixel(1, 1), 0, 0, 255, 0, "background");
    c.check(frame);
}

INSTANTIATE_TEST_SUITE_P(States, RenderTable, ::testing::ValuesIn(g_renderCases),
                         [](const ::testing::TestParamInfo<RenderCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(RenderTest, TransformsAreRowVectorWorldViewProjection)
{
    // World moves right by 0.5, view scales by 0.5, projection moves up by 0.25: a point at the
    // origin lands at (0.25, 0.25) only in the order world, view, projection.
    D3DMATRIX world{}, view{}, projection{};
    for (int i = 0; i < 4; ++i)
        world.m[i][i] = view.m[i][i] = projection.m[i][i] = 1.0f;
    world.m[3][0] = 0.5f;
    view.m[0][0] = view.m[1][1] = 0.5f;
    projection.m[3][1] = 0.25f;
    m_device->SetTransform(D3DTS_WORLD, &world);
    m_device->SetTransform(D3DTS_VIEW, &view);
    m_device->SetTransform(D3DTS_PROJECTION, &projection);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const float d = 0.08f;
    const SeamImage frame = Frame([&] {
        Draw(D3DPT_TRIANGLESTRIP,
             {{-d, -d, 0.5f, 0, 0, -1, 0, 0},
              {-d, d, 0.5f, 0, 0, -1, 0, 0},
              {d, -d, 0.5f, 0, 0, -1, 0, 0},
              {d, d, 0.5f, 0, 0, -1, 0, 0}},
             2);
    });
    ExpectNear(At(frame, 0.25f, 0.25f), kTexR, kTexG, kTexB, 3, "the moved square");
    ExpectNear(At(frame, 0.5f, 0.0f), 0, 0, 255, 0, "world alone");
}

TEST_F(RenderTest, DepthOutsideZeroToOneIsClipped)
{
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    const SeamImage frame = Frame([&] {
        Draw(D3DPT_TRIANGLESTRIP, Square(-0.1f), 2);
        Draw(D3DPT_TRIANGLESTRIP, Square(1.1f), 2);
    });
    ExpectNear(At(frame, 0, 0), 0, 0, 255, 0, "nothing drawn");
    const SeamImage kept = Frame([&] { Draw(D3DPT_TRIANGLESTRIP, Square(0.01f), 2); });
    ExpectNear(At(kept, 0, 0), kTexR, kTexG, kTexB, 3, "just inside");
}

TEST_F(DeviceTest, DefaultStatesTestDepthOnlyWithADepthBuffer)
{
    for (const BOOL depthBuffer : {TRUE, FALSE}) {
        D3DPRESENT_PARAMETERS p = Windowed();
        p.EnableAutoDepthStencil = depthBuffer;
        ASSERT_EQ(Create(p), D3D_OK);
        DWORD zEnable = 7;
        ASSERT_EQ(m_device->GetRenderState(D3DRS_ZENABLE, &zEnable), D3D_OK);
        EXPECT_EQ(zEnable, DWORD(depthBuffer ? D3DZB_TRUE : D3DZB_FALSE));
        IDirect3DTexture8 *red = SolidTexture(255, 0, 0);
        IDirect3DTexture8 *green = SolidTexture(0, 255, 0);
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetVertexShader(0x112);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | (depthBuffer ? D3DCLEAR_ZBUFFER : 0), 0, 1.0f,
                        0);
        m_device->BeginScene();
        for (const auto &layer : {std::make_pair(red, 0.2f), std::make_pair(green, 0.8f)}) {
            m_device->SetTexture(0, layer.first);
            IDirect3DVertexBuffer8 *buffer = Buffer(Square(layer.second));
            m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
            m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
            buffer->Release();
        }
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        const std::uint32_t centre = SeamReadFrontBuffer().Pixel(kWidth / 2, kHeight / 2);
        EXPECT_EQ(centre, depthBuffer ? 0xFF0000u : 0x00FF00u);
        red->Release();
        green->Release();
    }
}

TEST_F(RenderTest, FrontBufferIsTheFramePresentedLast)
{
    const SeamImage black = SeamReadFrontBuffer();
    ExpectNear(black.Pixel(kWidth / 2, kHeight / 2), 0, 0, 0, 0, "before any Present");
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ExpectNear(SeamReadFrontBuffer().Pixel(5, 5), 255, 0, 0, 0, "the drawing is not shown yet");
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    ExpectNear(SeamReadFrontBuffer().Pixel(5, 5), 0, 255, 0, 0, "after the second Present");
}

// A device rebuilt (F4) takes over the GL context of the one before, with that device's last
// states: the new depth buffer must still start cleared to the far plane.
TEST_F(RenderTest, ARebuiltDeviceStartsWithItsDepthBufferCleared)
{
    m_device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Frame([this] { Draw(D3DPT_TRIANGLESTRIP, Square(0.5f), 2); });
    m_texture->Release();
    m_texture = nullptr;
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    SceneStates();
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->BeginScene();
    SetMaterial(1, 0, 0);
    Draw(D3DPT_TRIANGLESTRIP, Square(0.2f), 2);
    SetMaterial(0, 1, 0);
    Draw(D3DPT_TRIANGLESTRIP, Square(0.8f), 2);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    ExpectNear(SeamReadFrontBuffer().Pixel(kWidth / 2, kHeight / 2), 255, 0, 0, 1,
               "the nearer square, drawn without a depth clear");
}

// The rebuilt device also takes over the earlier one's shader programs, which still hold that
// device's last uniforms: the new device's transforms and material must be the ones drawn.
TEST_F(RenderTest, ARebuiltDeviceDrawsWithItsOwnStatesInTheProgramsItTakesOver)
{
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetMaterial(1, 0, 0);
    D3DMATRIX moved{};
    for (int i = 0; i < 4; ++i)
        moved.m[i][i] = 1.0f;
    moved.m[3][0] = 1.2f;
    m_device->SetTransform(D3DTS_WORLD, &moved);
    const SeamImage before = Frame([this] { Draw(D3DPT_TRIANGLESTRIP, Square(0.5f), 2); });
    ExpectNear(At(before, 0, 0), 0, 0, 255, 0, "the first square, moved off the centre");
    m_texture->Release();
    m_texture = nullptr;

    ASSERT_EQ(Create(Windowed()), D3D_OK);
    SceneStates();
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetMaterial(0, 1, 0);
    const SeamImage frame = Frame([&] { Draw(D3DPT_TRIANGLESTRIP, Square(0.5f), 2); });
    ExpectNear(At(frame, 0, 0), 0, 255, 0, 1, "the new material, at the new world's place");
}

TEST_F(RenderTest, ClearRectanglesClearOnlyThemselves)
{
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    const D3DRECT rects[2] = {{10, 10, 20, 20}, {100, 50, 200, 300}};
    m_device->Clear(2, rects, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage frame = SeamReadFrontBuffer();
    ExpectNear(frame.Pixel(10, 10), 255, 255, 255, 0, "first rectangle's top-left");
    ExpectNear(frame.Pixel(19, 19), 255, 255, 255, 0, "first rectangle's bottom-right");
    ExpectNear(frame.Pixel(20, 20), 0, 0, 0, 0, "just outside");
    ExpectNear(frame.Pixel(159, 119), 255, 255, 255, 0, "second, clipped to the buffer");
    ExpectNear(frame.Pixel(99, 60), 0, 0, 0, 0, "left of the second");
}

// A horizontal ramp of lit grey from black to white.
void DrawRamp(IDirect3DDevice8 *device, DeviceTest *test)
{
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    IDirect3DVertexBuffer8 *buffer = nullptr;
    std::vector<TestVertex> ramp = {{-1, -1, 0.5f, 1, 0, 0, 0, 0},
                                    {-1, 1, 0.5f, 1, 0, 0, 0, 0},
                                    {1, -1, 0.5f, 0, 0, -1, 0, 0},
                                    {1, 1, 0.5f, 0, 0, -1, 0, 0}};
    (void)test;
    const UINT length = static_cast<UINT>(ramp.size() * sizeof(TestVertex));
    device->CreateVertexBuffer(length, 0, 0x112, D3DPOOL_DEFAULT, &buffer);
    BYTE *data = nullptr;
    buffer->Lock(0, 0, &data, 0);
    std::copy(reinterpret_cast<BYTE *>(ramp.data()), reinterpret_cast<BYTE *>(ramp.data()) + length,
              data);
    buffer->Unlock();
    device->SetStreamSource(0, buffer, sizeof(TestVertex));
    device->BeginScene();
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    buffer->Release();
}

std::size_t DistinctReds(const SeamImage &frame)
{
    std::set<int> reds;
    for (int x = 0; x < frame.width; ++x)
        reds.insert(Channel(frame.Pixel(x, frame.height / 2), 16));
    return reds.size();
}

TEST_F(RenderTest, SixteenBitBackBufferRendersInSixteenBits)
{
    DrawRamp(m_device, this);
    EXPECT_GT(DistinctReds(SeamReadFrontBuffer()), 64u) << "a 32-bit buffer keeps the ramp";

    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
    SeamSetDesktopMode(1024, 768, 16);
    ASSERT_EQ(Create(Windowed(D3DFMT_R5G6B5)), D3D_OK);
    SceneStates();
    DrawRamp(m_device, this);
    const SeamImage frame = SeamReadFrontBuffer();
    EXPECT_LE(DistinctReds(frame), 32u) << "red has 5 bits";
    EXPECT_GT(DistinctReds(frame), 16u) << "but all of them";
    EXPECT_EQ(Channel(frame.Pixel(kWidth - 1, kHeight / 2), 16), 255) << "expanded to 8 bits";
}

TEST_F(RenderTest, MultisamplingSmoothsEdges)
{
    auto countHalfTones = [](const SeamImage &frame) {
        int halfTones = 0;
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const int g = Channel(frame.Pixel(x, y), 8);
                halfTones += g > 20 && g < 235;
            }
        }
        return halfTones;
    };
    auto drawTriangle = [this] {
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        return Frame([&] {
            Draw(D3DPT_TRIANGLELIST,
                 {{-0.9f, -0.9f, 0.5f, 0, 0, -1, 0, 0},
                  {-0.7f, 0.9f, 0.5f, 0, 0, -1, 0, 0},
                  {0.9f, -0.6f, 0.5f, 0, 0, -1, 0, 0}},
                 1);
        });
    };
    EXPECT_EQ(countHalfTones(drawTriangle()), 0);

    D3DPRESENT_PARAMETERS p = Windowed();
    p.MultiSampleType = D3DMULTISAMPLE_TYPE(4);
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
    ASSERT_EQ(Create(p), D3D_OK);
    SceneStates();
    EXPECT_GT(countHalfTones(drawTriangle()), 40);
}

TEST_F(DeviceTest, WindowedFrontBufferPlacesTheFrameAtTheClientArea)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DSurface8 *surface = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    auto pixel = [&](int x, int y) {
        const BYTE *p = static_cast<const BYTE *>(locked.pBits) + y * locked.Pitch + x * 4;
        return (std::uint32_t(p[3]) << 24) | (std::uint32_t(p[2]) << 16) |
               (std::uint32_t(p[1]) << 8) | p[0];
    };

    ASSERT_EQ(m_device->GetFrontBuffer(surface), D3D_OK);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(pixel(25, 35), 0xFF000000u) << "black before any Present";
    surface->UnlockRect();

    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF8000, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(m_device->GetFrontBuffer(surface), D3D_OK);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(pixel(20, 30), 0xFFFF8000u) << "client top-left";
    EXPECT_EQ(pixel(20 + kWidth - 1, 30 + kHeight - 1), 0xFFFF8000u) << "client bottom-right";
    EXPECT_EQ(pixel(19, 30), 0xFF000000u);
    EXPECT_EQ(pixel(20, 29), 0xFF000000u);
    EXPECT_EQ(pixel(20 + kWidth, 30), 0xFF000000u);
    EXPECT_EQ(pixel(20, 30 + kHeight), 0xFF000000u);
    surface->UnlockRect();

    // Partly off the screen: the frame is clipped to it.
    RECT outer{0, 0, kWidth, kHeight};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(m_window, HWND_NOTOPMOST, outer.left + 1000, outer.top + 700,
                 outer.right - outer.left, outer.bottom - outer.top, 0);
    ASSERT_EQ(m_device->GetFrontBuffer(surface), D3D_OK);
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(pixel(1023, 767), 0xFFFF8000u);
    EXPECT_EQ(pixel(1000, 700), 0xFFFF8000u);
    EXPECT_EQ(pixel(999, 700), 0xFF000000u);
    EXPECT_EQ(pixel(20, 30), 0xFF000000u);
    surface->UnlockRect();
    surface->Release();
}

TEST_F(DeviceTest, FullScreenFrontBufferIsTheFrameAtTheModeSize)
{
    SeamSetDesktopMode(1024, 768, 32);
    ASSERT_EQ(Create(FullScreen(320, 240, D3DFMT_R5G6B5)), D3D_OK);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const D3DRECT corner = {0, 0, 1, 1};
    m_device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    IDirect3DSurface8 *surface = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(320, 240, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    ASSERT_EQ(m_device->GetFrontBuffer(surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const BYTE *p = static_cast<const BYTE *>(locked.pBits);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 255);
    EXPECT_EQ(p[2], 255) << "top-left first";
    p += 239 * locked.Pitch + 319 * 4;
    EXPECT_EQ(p[0], 255) << "blue, 16 bits expanded";
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
    surface->UnlockRect();
    surface->Release();
}

// Text vertices stream through a buffer that is refilled when full: every draw of a frame must
// still land, one far larger than the buffer among them.
TEST_F(RenderTest, TextDrawsOfAFrameAllLandAcrossBufferRefills)
{
    const unsigned atlas = GlCreateCoverageAtlas(m_device, 1, 1);
    ASSERT_NE(atlas, 0u);
    const std::uint8_t full = 255;
    GlUpdateCoverageAtlas(m_device, atlas, 0, 0, 1, 1, &full);
    const RECT clip = {0, 0, kWidth, kHeight};
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->BeginScene();
    const int cells = 40; // 10 across, 4 down, 16 px apart
    for (int cell = 0; cell < cells; ++cell) {
        const float x = (cell % 10) * 16.0f + 4, y = (cell / 10) * 16.0f + 4;
        // 100 quads a draw (several buffers' worth in all), 5000 in the first.
        std::vector<GlTextQuad> quads(cell == 0 ? 5000 : 100, {x, y, x + 8, y + 8, 0, 0, 1, 1});
        ASSERT_EQ(GlDrawText(m_device, atlas, quads.data(), static_cast<int>(quads.size()),
                             0xFFFFFFFF, clip),
                  D3D_OK);
    }
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage frame = SeamReadFrontBuffer();
    for (int cell = 0; cell < cells; ++cell) {
        const int x = (cell % 10) * 16, y = (cell / 10) * 16;
        const std::string where = "cell " + std::to_string(cell);
        ExpectNear(frame.Pixel(x + 8, y + 8), 255, 255, 255, 0, (where + ", inside").c_str());
        ExpectNear(frame.Pixel(x + 1, y + 1), 0, 0, 0, 0, (where + ", between").c_str());
    }
    GlDestroyCoverageAtlas(m_device, atlas);
}

TEST_F(RenderTest, TextBlendsCoverageWhateverTheSceneStates)
{
    const unsigned atlas = GlCreateCoverageAtlas(m_device, 4, 4);
    ASSERT_NE(atlas, 0u);
    const std::uint8_t coverage[4] = {255, 128, 0, 255};
    GlUpdateCoverageAtlas(m_device, atlas, 0, 0, 2, 2, coverage);
    // Hostile states for the text: wireframe, a depth buffer it cannot pass, culling.
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 0.0f, 0);
    m_device->BeginScene();
    const GlTextQuad quad = {10, 10, 30, 30, 0, 0, 0.5f, 0.5f}; // 2 x 2 texels over 20 x 20
    const RECT clip = {0, 0, 25, 100};
    EXPECT_EQ(GlDrawText(m_device, atlas, &quad, 1, 0xFFFFFFFF, clip), D3D_OK);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage frame = SeamReadFrontBuffer();
    ExpectNear(frame.Pixel(12, 12), 255, 255, 255, 1, "full coverage");
    ExpectNear(frame.Pixel(22, 12), 128, 128, 128, 2, "half coverage");
    ExpectNear(frame.Pixel(12, 22), 0, 0, 0, 0, "no coverage");
    ExpectNear(frame.Pixel(27, 22), 0, 0, 0, 0, "clipped away");
    ExpectNear(frame.Pixel(9, 9), 0, 0, 0, 0, "outside the quad");

    // The scene after the text still draws with its own states.
    const SeamImage scene = Frame([&] {
        GlDrawText(m_device, atlas, &quad, 1, 0x80FF0000, clip);
        Draw(D3DPT_TRIANGLEFAN, Dome(), 4);
    });
    ExpectNear(At(scene, 0, 0.5f), 0, 0, 255, 0, "still wireframe");
    ExpectNear(scene.Pixel(12, 12), 128, 0, 127, 3, "red at half alpha over the background");
    GlDestroyCoverageAtlas(m_device, atlas);
}

} // namespace

namespace {

// A coverage ramp across the left half of an 8 x 1 atlas, drawn over the lower left of the frame;
// the texels from the sixth on are room for more.
class TextOverlay {
  public:
    explicit TextOverlay(IDirect3DDevice8 *device) : m_device(device)
    {
        m_atlas = GlCreateCoverageAtlas(device, 8, 1);
        const std::uint8_t ramp[4] = {40, 120, 200, 255};
        GlUpdateCoverageAtlas(device, m_atlas, 0, 0, 4, 1, ramp);
    }
    ~TextOverlay()
    {
        if (m_atlas)
            GlDestroyCoverageAtlas(m_device, m_atlas);
    }
    void Draw() const
    {
        const GlTextQuad quad = {5, 80, 77, 112, 0, 0, 0.5f, 1};
        const RECT clip = {0, 0, 70, DeviceTest::kHeight};
        EXPECT_EQ(GlDrawText(m_device, m_atlas, &quad, 1, 0xC0FFE080, clip), D3D_OK);
    }
    unsigned Atlas() const { return m_atlas; }
    void Forget() { m_atlas = 0; }

  private:
    IDirect3DDevice8 *m_device;
    unsigned m_atlas = 0;
};

} // namespace

// A frame the window shows at its own size is drawn into the window and, when the front buffer is
// read, drawn once more from its record, or else copied out of the window at Present: each must
// give the window's pixels, whatever the states.
TEST_P(RenderTable, FrontBufferDrawnAgainIsTheWindowsFramePixelForPixel)
{
    ASSERT_TRUE(GlDrawsIntoWindow(m_device));
    SeamKeepPresentedFrames(true);
    const TextOverlay text(m_device);
    const RenderCase &c = GetParam();
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied at Present" : "drawn again from the record");
        ReadAGreenFrameFirst(m_device, copied);
        const SeamImage front = Frame([&] {
            c.draw(this);
            text.Draw();
        });
        const SeamImage window = SeamLastPresentedFrame();
        ASSERT_EQ(window.width, kWidth);
        EXPECT_EQ(FirstDifference(window, front), "");
    }
}

// What a shown frame was drawn from may change or go before its front buffer is read.
TEST_F(RenderTest, FrontBufferOutlivesChangesToWhatItWasDrawnFrom)
{
    struct Change {
        const char *name;
        std::function<void(IDirect3DVertexBuffer8 *&, TextOverlay &)> apply;
    };
    const std::vector<Change> changes = {
        {"vertex buffer rewritten",
         [](IDirect3DVertexBuffer8 *&buffer, TextOverlay &) {
             BYTE *data = nullptr;
             ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
             std::fill(data, data + 6 * sizeof(TestVertex), BYTE(0));
             buffer->Unlock();
         }},
        {"vertex buffer released",
         [](IDirect3DVertexBuffer8 *&buffer, TextOverlay &) {
             buffer->Release();
             buffer = nullptr;
         }},
        {"texture released",
         [this](IDirect3DVertexBuffer8 *&, TextOverlay &) {
             m_device->SetTexture(0, nullptr);
             m_texture->Release();
             m_texture = nullptr;
         }},
        {"atlas rewritten",
         [this](IDirect3DVertexBuffer8 *&, TextOverlay &text) {
             const std::uint8_t none[4] = {0, 0, 0, 0};
             GlUpdateCoverageAtlas(m_device, text.Atlas(), 0, 0, 4, 1, none);
         }},
        {"atlas grown past what was drawn",
         [this](IDirect3DVertexBuffer8 *&, TextOverlay &text) {
             const std::uint8_t more[3] = {255, 90, 255};
             GlUpdateCoverageAtlas(m_device, text.Atlas(), 5, 0, 3, 1, more);
         }},
        {"atlas destroyed",
         [this](IDirect3DVertexBuffer8 *&, TextOverlay &text) {
             GlDestroyCoverageAtlas(m_device, text.Atlas());
             text.Forget();
         }},
    };
    SeamKeepPresentedFrames(true);
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        if (!m_texture) {
            m_texture = SolidTexture(kTexR, kTexG, kTexB);
            m_device->SetTexture(0, m_texture);
        }
        TextOverlay text(m_device);
        IDirect3DVertexBuffer8 *buffer = Buffer(Dome());
        Show([&] {
            m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
            m_device->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 4);
            text.Draw();
        });
        const SeamImage shown = SeamLastPresentedFrame();
        change.apply(buffer, text);
        EXPECT_EQ(FirstDifference(shown, SeamReadFrontBuffer()), "");
        if (buffer)
            buffer->Release();
    }
}

// A vertex buffer rewritten between two draws of a frame: the record cannot make that frame, so
// it is copied out of the window; the frame before stays the front buffer until Present.
TEST_F(RenderTest, AFrameWhoseVerticesChangeBetweenDrawsIsCopiedOutOfTheWindow)
{
    SeamKeepPresentedFrames(true);
    IDirect3DVertexBuffer8 *buffer = Buffer(Square(0.5f));
    auto place = [&](float dx) {
        D3DMATRIX world{};
        for (int i = 0; i < 4; ++i)
            world.m[i][i] = i == 0 ? 0.3f : 1.0f;
        world.m[3][0] = dx;
        m_device->SetTransform(D3DTS_WORLD, &world);
    };
    Show([&] {
        place(0);
        m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
        m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    });
    const SeamImage first = SeamLastPresentedFrame();

    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBackground, 1.0f, 0);
    m_device->BeginScene();
    place(-0.6f);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    BYTE *data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::fill(data, data + 4 * sizeof(TestVertex), BYTE(0)); // degenerate: draws nothing
    buffer->Unlock();
    EXPECT_EQ(FirstDifference(first, SeamReadFrontBuffer()), "") << "mid-frame";
    place(0.6f);
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage second = SeamReadFrontBuffer();
    EXPECT_EQ(FirstDifference(SeamLastPresentedFrame(), second), "");
    ExpectNear(At(second, -0.6f, 0), kTexR, kTexG, kTexB, 3, "the square drawn before the change");
    ExpectNear(At(second, 0, 0), 0, 0, 255, 0, "between the squares");
    buffer->Release();
}

// The window resized while a frame is drawn into it: Present shows that frame from the back image,
// and frames go through the images until the window has the back buffer's size again.
TEST_F(RenderTest, AWindowResizedMidFrameStillShowsTheFrame)
{
    RECT outer{0, 0, kWidth, kHeight};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    auto resize = [&](int width, int height) {
        SetWindowPos(m_window, HWND_NOTOPMOST, 0, 0, width + (outer.right - outer.left - kWidth),
                     height + (outer.bottom - outer.top - kHeight), SWP_NOMOVE);
    };
    ASSERT_TRUE(GlDrawsIntoWindow(m_device));
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 1.0f, 0);
    m_device->BeginScene();
    Draw(D3DPT_TRIANGLEFAN, Dome(), 4);
    m_device->EndScene();
    // Set after the frame's last draw: the frame drawn again must not take it back.
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    resize(kWidth * 2, kHeight * 2);
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage resized = SeamReadFrontBuffer();
    ExpectNear(resized.Pixel(2, 2), 255, 0, 0, 0, "resized, the clear");
    EXPECT_NE(At(resized, 0.6f, 0.6f), At(resized, 0, 0)) << "resized: lit, corners dimmer";
    EXPECT_FALSE(GlDrawsIntoWindow(m_device));

    const SeamImage scaled = Frame([&] { Draw(D3DPT_TRIANGLEFAN, Dome(), 4); });
    ExpectNear(At(scaled, 0.6f, 0.6f), kTexR, kTexG, kTexB, 3, "unlit, through the images");
    ExpectNear(scaled.Pixel(2, 2), 0, 0, 255, 0, "through the images, the background");
    resize(kWidth, kHeight);
    Frame([] {});
    EXPECT_TRUE(GlDrawsIntoWindow(m_device)) << "the window fits again";
    const SeamImage direct = Frame([&] { Draw(D3DPT_TRIANGLEFAN, Dome(), 4); });
    EXPECT_NE(At(direct, 0, 0), At(direct, 0.95f, 0.95f)) << "drawn into the window again";
}
