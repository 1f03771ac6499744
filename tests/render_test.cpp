// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "scene_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// The sphere (radius 5, 15 units ahead) covers about 256 pixels around the centre of 800 x 600.
constexpr int kCentreX = 400, kCentreY = 300;
constexpr int kEdgeX = kCentreX + 245; // near the limb, where the light grazes

bool IsGrey(Rgb c)
{
    return std::abs(c.r - c.g) <= 3 && std::abs(c.g - c.b) <= 3;
}
bool IsWhite(Rgb c)
{
    return c.r >= 250 && c.g >= 250 && c.b >= 250;
}
bool IsBlack(Rgb c)
{
    return c.r == 0 && c.g == 0 && c.b == 0;
}

// Names of the device calls made since the log was last cleared, those that are listed.
std::vector<std::string> CallsNamed(const std::set<std::string> &names)
{
    std::vector<std::string> out;
    for (const SeamCall &call : SeamDeviceLog())
        if (names.count(call.name))
            out.push_back(call.name);
    return out;
}

// The value the frame set last for a render state, or -1.
double LastRenderState(D3DRENDERSTATETYPE state)
{
    double value = -1;
    for (const SeamCall &call : SeamDeviceLog())
        if (call.name == "SetRenderState" && call.args.size() == 2 && call.args[0] == state)
            value = call.args[1];
    return value;
}

} // namespace

class SceneRender : public DisplayFixture {};

TEST_F(SceneRender, NormalFrameIsALitTexturedSphereOnBlack)
{
    SeamImage frame = FrameWith({});
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(frame.height, 600);
    Rgb centre = PixelOf(frame, kCentreX, kCentreY);
    EXPECT_GT(centre.r, centre.b + 20) << "Mars is red";
    EXPECT_GT(Brightness(centre), 150);
    for (auto corner : {std::pair<int, int>{799, 0}, {0, 599}, {799, 599}, {400, 2}})
        EXPECT_TRUE(IsBlack(PixelOf(frame, corner.first, corner.second)))
            << corner.first << "," << corner.second;
}

TEST_F(SceneRender, HeldKeysSwitchLightingTexturingFillAndShading)
{
    SeamImage normal = FrameWith({});
    SeamImage unlit = FrameWith({kKeyL});
    SeamImage untextured = FrameWith({kKeyT});
    SeamImage white = FrameWith({kKeyL, kKeyT});
    SeamImage wire = FrameWith({kKeyP});
    SeamImage flat = FrameWith({kKeyF, kKeyT});

    // Without lighting the texture shows at full strength, also where the light grazes.
    EXPECT_NEAR(Brightness(PixelOf(unlit, kCentreX, kCentreY)),
                Brightness(PixelOf(normal, kCentreX, kCentreY)), 40);
    EXPECT_LT(Brightness(PixelOf(normal, kEdgeX, kCentreY)) * 4,
              Brightness(PixelOf(unlit, kEdgeX, kCentreY)) * 3);

    // Without texturing, the lit white material alone: grey, white where the light is head-on.
    Rgb greyCentre = PixelOf(untextured, kCentreX, kCentreY);
    Rgb greyEdge = PixelOf(untextured, kEdgeX, kCentreY);
    EXPECT_TRUE(IsGrey(greyCentre) && IsGrey(greyEdge));
    EXPECT_GE(greyCentre.r, 245);
    EXPECT_LT(greyEdge.r, 200);

    // Both off: a white disc.
    EXPECT_TRUE(IsWhite(PixelOf(white, kCentreX, kCentreY)));
    EXPECT_TRUE(IsWhite(PixelOf(white, kEdgeX, kCentreY)));

    // Wireframe: edges over black inside the disc.
    int lit = 0, dark = 0;
    for (int y = kCentreY - 150; y < kCentreY + 150; ++y)
        for (int x = kCentreX - 150; x < kCentreX + 150; ++x)
            (IsBlack(PixelOf(wire, x, y)) ? dark : lit) += 1;
    EXPECT_GT(dark, lit) << "mostly background between the edges";
    EXPECT_GT(lit, 1000) << "the edges are drawn";

    // Flat shading: one grey per triangle, so far fewer different greys along a row.
    std::set<int> smoothGreys, flatGreys;
    for (int x = kCentreX - 240; x <= kCentreX + 240; ++x) {
        smoothGreys.insert(PixelOf(untextured, x, kCentreY + 40).r);
        flatGreys.insert(PixelOf(flat, x, kCentreY + 40).r);
    }
    EXPECT_LT(flatGreys.size() * 3, smoothGreys.size());

    for (const SeamImage *frame : {&normal, &unlit, &untextured, &white, &wire, &flat})
        EXPECT_TRUE(IsBlack(PixelOf(*frame, 799, 599)));
}

TEST_F(SceneRender, TheFrontOfTheSphereMovesRightAsItSpins)
{
    // Unlit, so only the texture moves; the spin is set, the frame time kept at zero.
    auto rowAtSpin = [](float spin) {
        g_spinAngle = spin;
        g_scene->m_frameTime = 0;
        ReleaseAllKeys();
        Hold(kKeyL);
        SeamImage frame = RenderFrame();
        EXPECT_FLOAT_EQ(g_spinAngle, spin);
        std::vector<int> row;
        for (int x = 0; x < 800; ++x)
            row.push_back(Brightness(PixelOf(frame, x, kCentreY)));
        return row;
    };
    std::vector<int> before = rowAtSpin(10);
    std::vector<int> after = rowAtSpin(14);
    int bestShift = 0;
    long bestDifference = -1;
    for (int shift = -40; shift <= 40; ++shift) {
        long difference = 0;
        for (int x = kCentreX - 100; x < kCentreX + 100; ++x)
            difference += std::abs(after[x + shift] - before[x]);
        if (bestDifference < 0 || difference < bestDifference) {
            bestDifference = difference;
            bestShift = shift;
        }
    }
    // 5 x sin(spin) in camera space at 10 units: about 24 pixels from 10 to 14 degrees.
    EXPECT_GE(bestShift, 15);
    EXPECT_LE(bestShift, 35);
}

TEST_F(SceneRender, AFrameSpinsByTheLastMeasuredTimeAndIssuesItsCallsInOrder)
{
    SeamClearDeviceLog();
    RenderFrame(); // first frame: the start value 0.005 s
    EXPECT_FLOAT_EQ(g_spinAngle, 0.45f);
    SeamAdvanceClock(0.1);
    RenderFrame(); // measured 0 s before (virtual clock), so no turn
    EXPECT_FLOAT_EQ(g_spinAngle, 0.45f);
    RenderFrame(); // the 0.1 s measured in the frame before
    EXPECT_NEAR(g_spinAngle, 0.45f + 9.0f, 1e-4);

    SeamClearDeviceLog();
    RenderFrame();
    std::vector<std::string> order =
        CallsNamed({"Clear", "BeginScene", "SetTransform", "SetStreamSource", "SetVertexShader",
                    "DrawPrimitive", "ID3DXFont::Begin", "ID3DXFont::DrawTextA", "ID3DXFont::End",
                    "EndScene", "SetMaterial", "SetLight", "LightEnable"});
    std::vector<std::string> expected = {"Clear", "BeginScene", "SetTransform", "SetStreamSource",
                                         "SetVertexShader"};
    expected.insert(expected.end(), 20, "DrawPrimitive");
    expected.insert(expected.end(),
                    {"ID3DXFont::Begin", "ID3DXFont::DrawTextA", "ID3DXFont::End", "EndScene"});
    EXPECT_EQ(order, expected);

    int band = 0;
    for (const SeamCall &call : SeamDeviceLog()) {
        if (call.name == "SetTransform") {
            EXPECT_EQ(call.args[0], D3DTS_WORLD) << "only the world matrix changes per frame";
        } else if (call.name == "SetStreamSource") {
            EXPECT_EQ(call.args, (std::vector<double>{0, 1, 32}));
        } else if (call.name == "SetVertexShader") {
            EXPECT_EQ(call.args, (std::vector<double>{0x112}));
        } else if (call.name == "Clear") {
            EXPECT_EQ(call.args, (std::vector<double>{0, 3, double(0xFF000000u), 1, 0}));
        } else if (call.name == "DrawPrimitive") {
            EXPECT_EQ(call.args, (std::vector<double>{D3DPT_TRIANGLESTRIP, 82.0 * band, 80}));
            ++band;
        }
    }
    EXPECT_EQ(band, 20);
}

TEST_F(SceneRender, SwitchStatesAreSetInEveryFrame)
{
    const struct {
        std::vector<int> keys;
        double lighting, fill, shade, colourOp;
    } cases[] = {
        {{}, TRUE, D3DFILL_SOLID, D3DSHADE_GOURAUD, D3DTOP_MODULATE},
        {{kKeyL, kKeyP, kKeyT, kKeyF}, FALSE, D3DFILL_WIREFRAME, D3DSHADE_FLAT, D3DTOP_DISABLE},
        {{}, TRUE, D3DFILL_SOLID, D3DSHADE_GOURAUD, D3DTOP_MODULATE}, // released: back again
    };
    for (const auto &c : cases) {
        SeamClearDeviceLog();
        FrameWith(c.keys);
        EXPECT_EQ(LastRenderState(D3DRS_LIGHTING), c.lighting);
        EXPECT_EQ(LastRenderState(D3DRS_FILLMODE), c.fill);
        EXPECT_EQ(LastRenderState(D3DRS_SHADEMODE), c.shade);
        double colourOp = -1;
        int textures = 0;
        for (const SeamCall &call : SeamDeviceLog()) {
            if (call.name == "SetTextureStageState" && call.args[1] == D3DTSS_COLOROP)
                colourOp = call.args[2];
            if (call.name == "SetTexture")
                ++textures;
        }
        EXPECT_EQ(colourOp, c.colourOp);
        EXPECT_EQ(textures, c.colourOp == D3DTOP_MODULATE ? 1 : 0);
    }
}

TEST_F(SceneRender, ControlLFlipsTheLanguageAndLeavesLightingOn)
{
    ReleaseAllKeys();
    Hold(kKeyL);
    Hold(VK_CONTROL);
    SeamClearDeviceLog();
    g_scene->Render();
    EXPECT_EQ(g_settings.english, 0);
    EXPECT_EQ(g_keys[kKeyL], 0);
    EXPECT_EQ(LastRenderState(D3DRS_LIGHTING), TRUE);
    g_scene->Render(); // Ctrl alone: no flip
    EXPECT_EQ(g_settings.english, 0);
    Hold(kKeyL); // a repeated key-down
    g_scene->Render();
    EXPECT_EQ(g_settings.english, 1);
    g_settings.english = 7; // any nonzero flag is English, and flips to Slovak
    Hold(kKeyL);
    g_scene->Render();
    EXPECT_EQ(g_settings.english, 0);
}

TEST_F(SceneRender, MissingTextureIsReportedByTheSceneThenByTheDisplay)
{
    const struct {
        int english;
        const char *sceneText;
    } cases[] = {{1, "Couldn't initialize scene."},
                 {0, "Chyba pri vytvarani sceny."},
                 {-3, "Couldn't initialize scene."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.english);
        CloseDisplay();
        ScratchDir scratch(false); // no data/mars.JPG here
        ASSERT_FALSE(OpenDisplay(800, 600, false, c.english));
        const std::vector<SeamMessageBox> &boxes = SeamMessageBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text, "Textura Nenajdena"); // in both languages
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].type, UINT(MB_OK));
        EXPECT_NE(boxes[0].owner, nullptr) << "owned by the window";
        EXPECT_EQ(boxes[1].text, c.sceneText);
        EXPECT_EQ(boxes[1].caption, "ERROR");
        EXPECT_EQ(boxes[1].owner, nullptr);
        EXPECT_EQ(g_scene, nullptr);
        EXPECT_EQ(g_device, nullptr);
        EXPECT_EQ(g_hWnd, nullptr);
    }
}

namespace {

// The cursor's display counter, read without changing it.
int CursorCounter()
{
    int counter = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    return counter;
}

} // namespace

TEST_F(SceneRender, TheCursorIsHiddenForTheScenesLifetime)
{
    EXPECT_EQ(CursorCounter(), -1);
    CloseDisplay();
    EXPECT_EQ(CursorCounter(), 0);
}

TEST_F(SceneRender, AFailedSphereOrFontStopsTheSceneBeforeFiltersAndTexture)
{
    const struct {
        HookFault fault;
        int fontsMade;
    } cases[] = {{HookFault::kCreateVertexBuffer, 0},
                 {HookFault::kLock, 0},
                 {HookFault::kD3DXCreateFont, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(HookFaultName(c.fault));
        CloseDisplay();
        SeamEnable();
        SeamFailCall(c.fault);
        g_settings = AppSettings();
        g_settings.fullscreen = 0;
        g_initFailed = 0;
        EXPECT_FALSE(CreateDisplay("Quorvane", 800, 600, 32, false));
        EXPECT_EQ(g_initFailed, 1);
        EXPECT_EQ(SeamCallCount(HookFault::kD3DXCreateFont), c.fontsMade);
        ASSERT_EQ(SeamMessageBoxes().size(), 1u) << "no texture message";
        EXPECT_EQ(SeamMessageBoxes()[0].text, "Couldn't initialize scene.");
        for (const SeamCall &call : SeamDeviceLog())
            EXPECT_NE(call.name, "SetTextureStageState") << "no filter states";
        EXPECT_EQ(CursorCounter(), 0) << "shown again after the failed scene";
    }
}

TEST_F(SceneRender, ACaptureHoldsTheFramePresentedBeforeTheCallWithItsText)
{
    FrameWith({kKeyL, kKeyT}); // presented: a white disc and the rate "0."
    ScratchDir scratch;
    SeamImage current = FrameWith({VK_F12});
    ASSERT_FALSE(IsWhite(PixelOf(current, kCentreX, kCentreY))) << "this frame is textured";

    std::string bytes = ReadWholeFile("screen000.bmp");
    ASSERT_EQ(bytes.size(), 54u + 3072u * 768u) << "the 1024 x 768 desktop mode";
    auto at = [&](int x, int y) { // screen pixel of the bottom-up file
        std::size_t offset = 54 + std::size_t(767 - y) * 3072 + 3 * x;
        return Rgb{std::uint8_t(bytes[offset + 2]), std::uint8_t(bytes[offset + 1]),
                   std::uint8_t(bytes[offset])};
    };
    // The window's client area starts at screen point (20, 30).
    EXPECT_TRUE(IsWhite(at(20 + kCentreX, 30 + kCentreY)));
    bool text = false;
    for (int y = 30; y < 55 && !text; ++y)
        for (int x = 20; x < 60 && !text; ++x)
            text = at(x, y).r > 200 && IsGrey(at(x, y));
    EXPECT_TRUE(text) << "the frame-rate text is in the capture";

    // Held for three frames: three files, each with the next number.
    FrameWith({VK_F12});
    FrameWith({VK_F12});
    EXPECT_TRUE(std::ifstream("screen002.bmp").good());
    EXPECT_FALSE(std::ifstream("screen003.bmp").good());
}
