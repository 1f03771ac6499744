// SPDX-License-Identifier: MIT
// The D3DX font on the real headless device: pixels of drawn text, clipping, independence from
// the scene's states, creation failures and the call order Begin/DrawTextA/End.
#include "d3d8_test_support.h"
#include "font_layout.h"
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

// Draws text with a D3DX font on a real device and judges it by the pixels that reach the front
// buffer. The fixture builds the window, the device and the GDI font first, since D3DXCreateFont
// needs the last two, and TearDown lets them go again. Tests render through Frame or TextFrame,
// while Boxes lays out the same text with a separately opened face, so predicted glyph positions
// can be compared with lit pixels. A frame starts black, so a non-zero pixel is something drawn.
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;

// The positive height asks for a 25-pixel cell, which is also what DrawTextA returns for one line.
// Escapement is in tenths of a degree, so 900 turns the text by 90 degrees.
HFONT MakeOverlayFont(const char *face = "Arial", int escapement = 0)
{
    return CreateFontA(25, 0, escapement, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, face);
}

// Eight floats, 32 bytes, with sizeof(Vertex) as the stream stride. The member order must agree
// with the vertex format DrawCover gives the device, or the wrong fields are read.
struct Vertex {
    float x, y, z, nx, ny, nz, u, v;
};

// A window, a device on it and the overlay's font.
class FontDevice : public DeviceTest {
  protected:
    void SetUp() override
    {
        SeamEnable();
        ASSERT_NO_FATAL_FAILURE(OpenWindow(kFrameWidth, kFrameHeight, 20, 30));
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr) << "no Direct3D object: " << HostVideoProblem();
        D3DPRESENT_PARAMETERS pp = Windowed();
        pp.BackBufferWidth = kFrameWidth;
        pp.BackBufferHeight = kFrameHeight;
        pp.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(Create(pp, D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
        m_hfont = MakeOverlayFont();
        ASSERT_NE(m_hfont, nullptr);
        ASSERT_EQ(D3DXCreateFont(m_device, m_hfont, &m_font), D3D_OK);
        ASSERT_NE(m_font, nullptr);
    }

    // The D3DX font holds a reference to the device, so it goes before the base class's own
    // teardown. The null checks matter because TearDown also runs after a SetUp that stopped at a
    // failed ASSERT.
    void TearDown() override
    {
        if (m_buffer)
            m_buffer->Release();
        if (m_font)
            m_font->Release();
        if (m_hfont)
            DeleteObject(m_hfont);
        DeviceTest::TearDown();
    }

    // One frame: black, then what draw does inside the scene; the presented pixels.
    template <typename Draw> SeamImage Frame(Draw draw)
    {
        // Depth is cleared to 1.0 so that the cover at 0.5 passes its less-or-equal test.
        EXPECT_EQ(
            m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0),
            D3D_OK);
        EXPECT_EQ(m_device->BeginScene(), D3D_OK);
        draw();
        EXPECT_EQ(m_device->EndScene(), D3D_OK);
        EXPECT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        return SeamReadFrontBuffer();
    }

    // The text must be a single line, since DrawTextA is expected to return one 25-pixel cell;
    // clipping does not lower that number. The length -1 means the string runs to its terminator.
    SeamImage TextFrame(const char *text, RECT rect, D3DCOLOR colour = 0xFFFFFFFF, DWORD format = 0)
    {
        return Frame([&] {
            EXPECT_EQ(m_font->Begin(), D3D_OK);
            EXPECT_EQ(m_font->DrawTextA(text, -1, &rect, format, colour), 25);
            EXPECT_EQ(m_font->End(), D3D_OK);
        });
    }

    // The glyph boxes of text as the layout places them, without clipping.
    static std::vector<GlTextQuad> Boxes(const char *text, RECT rect)
    {
        return LaidOutGlyphBoxes(text, 25, rect);
    }

    // A quad over the whole back buffer at depth 0.5, drawn with the scene's own pipeline.
    void DrawCover()
    {
        if (!m_buffer) {
            ASSERT_EQ(m_device->CreateVertexBuffer(4 * sizeof(Vertex), 0, 0x112, D3DPOOL_MANAGED,
                                                   &m_buffer),
                      D3D_OK);
            BYTE *data = nullptr;
            ASSERT_EQ(m_buffer->Lock(0, 0, &data, 0), D3D_OK);
            const Vertex corners[4] = {{-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                       {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                       {1, -1, 0.5f, 0, 0, -1, 1, 1},
                                       {1, 1, 0.5f, 0, 0, -1, 1, 0}};
            std::memcpy(data, corners, sizeof corners);
            ASSERT_EQ(m_buffer->Unlock(), D3D_OK);
        }
        // With identity transforms the corner values are already clip coordinates, so -1 to 1
        // spans the whole viewport.
        IdentityTransforms();
        // The cover sets only the states it needs, so other state that earlier text left altered
        // can still show in its picture.
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        m_device->SetStreamSource(0, m_buffer, sizeof(Vertex));
        m_device->SetVertexShader(0x112);
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    }

    HFONT m_hfont = nullptr;
    ID3DXFont *m_font = nullptr;
    IDirect3DVertexBuffer8 *m_buffer = nullptr;
};

// The far edges are exclusive: a box from 20 to 36 holds columns 20 to 35, so two touching boxes
// never claim the same pixel.
bool Inside(const std::vector<GlTextQuad> &boxes, int x, int y)
{
    for (const GlTextQuad &q : boxes)
        if (x >= q.x0 && x < q.x1 && y >= q.y0 && y < q.y1)
            return true;
    return false;
}

// Pixel gives the colour without alpha, so the black background is 0 and even a faint antialiased
// edge counts as lit.
bool Lit(const SeamImage &image, int x, int y)
{
    return image.Pixel(x, y) != 0;
}

TEST_F(FontDevice, WhiteTextLightsItsGlyphBoxesOnly)
{
    // Printable ASCII is made at creation; the others are made on first use.
    const char *texts[] = {"Hello 42", "\x80\xC9\xC4\xD6"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        const RECT rect{20, 30, 800, 600};
        SeamImage image = TextFrame(text, rect);
        ASSERT_EQ(image.width, kFrameWidth);
        const std::vector<GlTextQuad> boxes = Boxes(text, rect);
        ASSERT_FALSE(boxes.empty());
        for (const GlTextQuad &q : boxes) {
            // Antialiased edges are grey, so a pure white pixel shows that the solid part of a
            // stroke arrived in this box.
            bool white = false;
            for (int y = int(q.y0); y < int(q.y1); ++y)
                for (int x = int(q.x0); x < int(q.x1); ++x)
                    white = white || image.Pixel(x, y) == 0xFFFFFF;
            EXPECT_TRUE(white) << "box at " << q.x0 << "," << q.y0;
        }
        int strays = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                strays += Lit(image, x, y) && !Inside(boxes, x, y);
        EXPECT_EQ(strays, 0);
    }
}

TEST_F(FontDevice, NothingIsDrawnOutsideTheClip)
{
    const std::vector<GlTextQuad> boxes = Boxes("HHHHHH", RECT{10, 10, 800, 600});
    ASSERT_EQ(boxes.size(), 6u);
    // The clip ends inside the third glyph and through the capitals' height.
    const LONG right = LONG(boxes[2].x0 + 4);
    // If the third H starts at x 50 and the capitals at y 14, the clip ends at 54 and 22, so
    // columns 50 to 53 and rows 14 to 21 of that glyph remain.
    const LONG bottom = LONG(boxes[0].y0 + 8);
    SeamImage image = TextFrame("HHHHHH", RECT{10, 10, right, bottom});
    int inside = 0, outside = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            if (!Lit(image, x, y))
                continue;
            (x < right && y < bottom ? inside : outside)++;
        }
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(Lit(image, int(boxes[2].x0) + 1, int(boxes[2].y0) + 1) ||
                Lit(image, int(boxes[2].x0) + 2, int(boxes[2].y0) + 2));

    // DT_NOCLIP draws the whole string.
    SeamImage unclipped = TextFrame("HHHHHH", RECT{10, 10, right, bottom}, 0xFFFFFFFF, DT_NOCLIP);
    // The sixth H lies wholly to the right of the clip, so its left stem can be lit only if the
    // rectangle was ignored.
    EXPECT_TRUE(Lit(unclipped, int(boxes[5].x0) + 2, int(boxes[5].y1) - 2));
}

TEST_F(FontDevice, ColourAndItsAlphaGiveTheTextsColour)
{
    struct Case {
        D3DCOLOR colour;
        int r, g, b; // the brightest pixel's channels
    };
    // Over black, a channel ends as channel times alpha: 0x80FFFFFF gives 255 * 128 / 255 = 128,
    // and alpha 0 leaves nothing visible.
    const Case cases[] = {{0xFFFFFFFF, 255, 255, 255},
                          {0xFF00FF00, 0, 255, 0},
                          {0xFFFF8000, 255, 128, 0},
                          {0x80FFFFFF, 128, 128, 128},
                          {0x00FFFFFF, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour);
        SeamImage image = TextFrame("HI", RECT{10, 10, 800, 600}, c.colour);
        // The maximum over the frame finds a fully covered pixel; antialiased edges are dimmer and
        // do not affect it. The tolerance of 2 allows for rounding.
        int r = 0, g = 0, b = 0;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x) {
                std::uint32_t p = image.Pixel(x, y);
                r = std::max(r, int(p >> 16));
                g = std::max(g, int((p >> 8) & 0xFF));
                b = std::max(b, int(p & 0xFF));
            }
        EXPECT_NEAR(r, c.r, 2);
        EXPECT_NEAR(g, c.g, 2);
        EXPECT_NEAR(b, c.b, 2);
    }
}

TEST_F(FontDevice, SceneStatesDoNotChangeTheText)
{
    const RECT rect{20, 30, 800, 600};
    const SeamImage plain = TextFrame("Tarvellion", rect);
    // These states could spoil the text if the font did not set its own: wireframe would leave
    // outlines, and a depth test that never passes would drop every pixel.
    m_device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
    const SeamImage changed = TextFrame("Tarvellion", rect);
    ASSERT_EQ(plain.rgba.size(), changed.rgba.size());
    EXPECT_TRUE(plain.rgba == changed.rgba);
}

TEST_F(FontDevice, ADrawAfterTheTextIsUnchangedByIt)
{
    // The cover spans the whole frame and hides the text beneath it, so the images are identical
    // only if the text left no state or depth behind that changes the cover. Depth nearer than
    // 0.5, for example, would leave gaps in it.
    const SeamImage alone = Frame([&] { DrawCover(); });
    ASSERT_NE(alone.Pixel(kFrameWidth / 2, kFrameHeight / 2), 0u);
    RECT rect{20, 30, 800, 600};
    struct Case {
        const char *name;
        bool batched;
    };
    const Case cases[] = {{"between Begin and End", true}, {"drawn at once", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SeamImage after = Frame([&] {
            if (c.batched)
                m_font->Begin();
            EXPECT_EQ(m_font->DrawTextA("Tarvellion", -1, &rect, 0, 0xFFFFFFFF), 25);
            if (c.batched)
                m_font->End();
            DrawCover();
        });
        EXPECT_TRUE(alone.rgba == after.rgba);
    }
}

TEST_F(FontDevice, SeveralDrawsBetweenBeginAndEndAllShow)
{
    const RECT rows[] = {{0, 0, 800, 600}, {100, 60, 800, 600}, {40, 120, 800, 600}};
    const D3DCOLOR colours[] = {0xFFFFFFFF, 0xFFFF0000, 0xFFFFFFFF};
    SeamImage image = Frame([&] {
        ASSERT_EQ(m_font->Begin(), D3D_OK);
        for (int i = 0; i < 3; ++i) {
            RECT r = rows[i];
            EXPECT_EQ(m_font->DrawTextA("HH", -1, &r, 0, colours[i]), 25);
        }
        ASSERT_EQ(m_font->End(), D3D_OK);
    });
    for (int i = 0; i < 3; ++i) {
        const std::vector<GlTextQuad> boxes = Boxes("HH", rows[i]);
        // Masking off the alpha turns 0xFFFF0000 into 0xFF0000, the form Pixel returns.
        bool found = false;
        for (int y = int(boxes[0].y0); y < int(boxes[0].y1); ++y)
            for (int x = int(boxes[0].x0); x < int(boxes[0].x1); ++x)
                found = found || image.Pixel(x, y) == (colours[i] & 0xFFFFFF);
        EXPECT_TRUE(found) << "row " << i;
    }
}

TEST_F(FontDevice, CallsOutOfOrderOrWithUnsupportedFormatsFail)
{
    RECT rect{0, 0, 800, 600};
    EXPECT_EQ(m_font->End(), D3DERR_INVALIDCALL);
    ASSERT_EQ(m_font->Begin(), D3D_OK);
    // The refused second Begin must leave the first batch open, as the End after the draws still
    // has to succeed.
    EXPECT_EQ(m_font->Begin(), D3DERR_INVALIDCALL);
    const DWORD unsupported[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x400, 0x100 | 0x1};
    for (DWORD format : unsupported)
        EXPECT_EQ(m_font->DrawTextA("H", -1, &rect, format, 0xFFFFFFFF), 0) << format;
    EXPECT_EQ(m_font->DrawTextA(nullptr, -1, &rect, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_font->DrawTextA("H", -1, nullptr, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(m_font->DrawTextA("H", -2, &rect, 0, 0xFFFFFFFF), 0);
    // The height drawn: one cell a line; a count takes that many bytes.
    EXPECT_EQ(m_font->DrawTextA("H\nH\nH", -1, &rect, 0, 0xFFFFFFFF), 75);
    // The first three bytes are H, newline, H: two lines, so 2 * 25 = 50, against 3 * 25 = 75 for
    // the whole string.
    EXPECT_EQ(m_font->DrawTextA("H\nH\nH", 3, &rect, 0, 0xFFFFFFFF), 50);
    EXPECT_EQ(m_font->End(), D3D_OK);
    EXPECT_EQ(m_font->End(), D3DERR_INVALIDCALL);
}

TEST_F(FontDevice, TheFontHoldsTheDeviceUntilItsLastRelease)
{
    // Release returns the count that is left, so a balanced pair reads the count without changing
    // it.
    auto references = [this] {
        m_device->AddRef();
        return m_device->Release();
    };
    const ULONG withFont = references();
    EXPECT_EQ(m_font->AddRef(), 2u);
    EXPECT_EQ(m_font->Release(), 1u);
    EXPECT_EQ(references(), withFont);
    SeamClearDeviceLog();
    EXPECT_EQ(m_font->Release(), 0u);
    // Nulled so that TearDown does not release the font again.
    m_font = nullptr;
    EXPECT_EQ(references(), withFont - 1);
    const std::vector<SeamCall> &log = SeamDeviceLog();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const SeamCall &call) { return call.Releases(HookObject::kFont); }));
}

TEST_F(FontDevice, CreationFailuresReturnNonZero)
{
    HFONT rotated = MakeOverlayFont("Arial", 900);
    // Deleting a font leaves the handle value non-null, so a mere null check would not catch this
    // case.
    HFONT deleted = MakeOverlayFont();
    DeleteObject(deleted);
    struct Case {
        const char *name;
        IDirect3DDevice8 *device;
        HFONT font;
        HRESULT expected;
    };
    const Case cases[] = {
        {"no device", nullptr, m_hfont, D3DERR_INVALIDCALL},
        {"not a device", reinterpret_cast<IDirect3DDevice8 *>(m_font), m_hfont, D3DERR_INVALIDCALL},
        {"no font", m_device, nullptr, D3DERR_INVALIDCALL},
        {"deleted font", m_device, deleted, D3DERR_INVALIDCALL},
        {"rotated text", m_device, rotated, D3DERR_NOTAVAILABLE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ID3DXFont *font = nullptr;
        EXPECT_EQ(D3DXCreateFont(c.device, c.font, &font), c.expected);
        EXPECT_EQ(font, nullptr);
    }
    DeleteObject(rotated);

    ID3DXFont *font = nullptr;
    EXPECT_EQ(D3DXCreateFont(m_device, m_hfont, nullptr), D3DERR_INVALIDCALL);
    // The fault is set by call number: with n calls made so far, asking for n + 1 makes the next
    // one fail.
    SeamFailCall(HookFault::kD3DXCreateFont, SeamCallCount(HookFault::kD3DXCreateFont) + 1);
    EXPECT_LT(D3DXCreateFont(m_device, m_hfont, &font), 0);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(D3DXCreateFont(m_device, m_hfont, &font), D3D_OK);
    ASSERT_NE(font, nullptr);
    font->Release();
}

TEST_F(FontDevice, AFaceFontconfigCannotServeIsNotAvailable)
{
    // Declared after SetUp has made m_font with the usual configuration, so only the creation
    // below meets the empty one.
    EmptyFontconfig empty;
    ASSERT_TRUE(empty.Active());
    ID3DXFont *font = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(D3DXCreateFont(m_device, m_hfont, &font), D3DERR_NOTAVAILABLE);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(font, nullptr);
    EXPECT_NE(said.find("\"Arial\""), std::string::npos) << said;
}

} // namespace
