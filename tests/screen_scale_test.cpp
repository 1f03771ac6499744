// SPDX-License-Identifier: MIT
// The device on a high-DPI screen: it draws at the screen's pixels (images, text made at the
// scaled height, cleared rectangles) while every size the caller reads back stays its own, and
// the front buffer holds the pixels the screen shows.
#include "d3d8_test_support.h"
#include "font_test_support.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kFontHeight = 25;

class ScreenScale : public DeviceTest, public ::testing::WithParamInterface<float> {
  protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        SeamSetPixelScale(GetParam());
    }
    void TearDown() override
    {
        if (m_font)
            m_font->Release();
        if (m_hfont)
            DeleteObject(m_hfont);
        DeviceTest::TearDown();
    }

    int Scaled(int value) const { return GlScaled(GetParam(), value); }

    ID3DXFont *Font()
    {
        m_hfont =
            CreateFontA(kFontHeight, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, "Arial");
        EXPECT_EQ(D3DXCreateFont(m_device, m_hfont, &m_font), D3D_OK);
        return m_font;
    }

    HFONT m_hfont = nullptr;
    ID3DXFont *m_font = nullptr;
};

TEST_P(ScreenScale, TextIsMadeAtTheScreensHeightAndReportsItsOwn)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    ASSERT_NE(Font(), nullptr);
    const char *text = "Hi 42";
    RECT rect{10, 20, kWidth, kHeight};
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    EXPECT_EQ(m_font->DrawTextA(text, -1, &rect, 0, 0xFFFFFFFF), kFontHeight)
        << "the lines' height in the caller's pixels";
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const SeamImage image = SeamReadFrontBuffer();
    ASSERT_EQ(image.width, Scaled(kWidth));
    ASSERT_EQ(image.height, Scaled(kHeight));

    // Glyphs of a face made at the scaled height, placed at the scaled corner: a face scaled up
    // after rasterising lights pixels outside these boxes, or leaves some without full white.
    const std::vector<GlTextQuad> boxes = LaidOutGlyphBoxes(
        text, Scaled(kFontHeight), {Scaled(10), Scaled(20), Scaled(kWidth), Scaled(kHeight)});
    ASSERT_FALSE(boxes.empty());
    int strays = 0, lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            if (image.Pixel(x, y) == 0)
                continue;
            ++lit;
            bool inside = false;
            for (const GlTextQuad &q : boxes)
                inside = inside || (x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1);
            strays += !inside;
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(strays, 0);
    for (const GlTextQuad &q : boxes) {
        bool white = false;
        for (int y = int(q.y0); y < int(q.y1); ++y)
            for (int x = int(q.x0); x < int(q.x1); ++x)
                white = white || image.Pixel(x, y) == 0xFFFFFF;
        EXPECT_TRUE(white) << "box at " << q.x0 << "," << q.y0;
    }
}

TEST_P(ScreenScale, ClearedRectanglesCoverTheSamePartOfThePicture)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    const D3DRECT half{0, 0, kWidth / 2, kHeight};
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Clear(1, &half, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const SeamImage image = SeamReadFrontBuffer();
    ASSERT_EQ(image.width, Scaled(kWidth));
    const int edge = Scaled(kWidth / 2);
    EXPECT_EQ(image.Pixel(edge - 1, image.height / 2), 0x00FF00u);
    EXPECT_EQ(image.Pixel(edge, image.height / 2), 0u);
}

// A wireframe's lines are as wide as one of the caller's pixels, as at scale 1.
TEST_P(ScreenScale, WireframeLinesAreAPixelOfTheCallersWide)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IdentityTransforms();
    // A triangle whose lower edge runs across the lower half, alone there.
    IDirect3DVertexBuffer8 *buffer = Buffer({{-0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0},
                                             {0.0f, 0.5f, 0.5f, 0, 0, -1, 0, 0},
                                             {0.5f, -0.5f, 0.5f, 0, 0, -1, 0, 0}});
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
              D3D_OK);
    ASSERT_EQ(m_device->BeginScene(), D3D_OK);
    m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
    m_device->SetVertexShader(0x112);
    EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(m_device->EndScene(), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const SeamImage image = SeamReadFrontBuffer();
    int lit = 0;
    for (int y = image.height / 2 + Scaled(5); y < image.height; ++y)
        lit += image.Pixel(image.width / 2, y) != 0;
    EXPECT_EQ(lit, std::max(1, Scaled(1)));
    buffer->Release();
}

// A screenshot takes the display mode's size: in full screen the picture at the screen's pixels,
// in a window the desktop at the screen's pixels with the window's drawable at its place there.
TEST_P(ScreenScale, TheFrontBufferHoldsTheScreensPixels)
{
    struct Case {
        const char *what;
        bool fullScreen;
        int width, height;
    };
    SeamSetDesktopMode(1024, 768, 32);
    const Case cases[] = {
        {"full screen", true, Scaled(kWidth), Scaled(kHeight)},
        {"a window", false, Scaled(1024), Scaled(768)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Create(c.fullScreen ? FullScreen(kWidth, kHeight, D3DFMT_X8R8G8B8) : Windowed()),
                  D3D_OK);
        D3DDISPLAYMODE mode{};
        ASSERT_EQ(m_device->GetDisplayMode(&mode), D3D_OK);
        EXPECT_EQ(int(mode.Width), c.width);
        EXPECT_EQ(int(mode.Height), c.height);
        ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);

        IDirect3DSurface8 *own = nullptr;
        ASSERT_EQ(m_device->CreateImageSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, &own), D3D_OK);
        if (GetParam() != 1.0f) {
            EXPECT_NE(m_device->GetFrontBuffer(own), D3D_OK)
                << "a surface of the caller's own size is not the screen's";
        }
        own->Release();

        IDirect3DSurface8 *surface = nullptr;
        ASSERT_EQ(m_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface),
                  D3D_OK);
        ASSERT_EQ(m_device->GetFrontBuffer(surface), D3D_OK);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        auto at = [&](int x, int y) {
            const auto *row = static_cast<const std::uint8_t *>(locked.pBits) + y * locked.Pitch;
            return *reinterpret_cast<const std::uint32_t *>(row + x * 4) & 0xFFFFFF;
        };
        // The window's client area is at (20, 30) of the desktop.
        const int x = c.fullScreen ? 0 : Scaled(20), y = c.fullScreen ? 0 : Scaled(30);
        EXPECT_EQ(at(x + 2, y + 2), 0xFF0000u) << "the picture's corner";
        if (!c.fullScreen) {
            EXPECT_EQ(at(x - 2, y - 2), 0u) << "the desktop around it";
        }
        surface->UnlockRect();
        surface->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, ScreenScale, ::testing::Values(1.0f, 1.5f, 2.0f, 3.0f));

} // namespace
