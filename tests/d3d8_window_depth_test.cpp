// SPDX-License-Identifier: MIT
// The buffers a window's frame is drawn with, on a real X server (a private Xvfb, with GLX): a
// frame drawn straight into the window must keep the depth format and the samples the device was
// made with, and the front buffer must stay the window's frame.
#include "d3d8_test_support.h"
#include "gl_api.h"
#include "platform/host/host_export.h"
#include "platform/win32/win32_export.h"
#include "test_support.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private Xvfb for this test's process; its display number, or none when Xvfb cannot start.
class PrivateXServer {
  public:
    PrivateXServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24",
                   "-nolisten", "tcp", "+extension", "GLX", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its number, then a line feed, once it takes connections.
        std::string number;
        char c = 0;
        while (m_pid > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (c == '\n' && !number.empty())
            m_display = ":" + number;
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;
    ~PrivateXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    const std::string &Display() const { return m_display; }

  private:
    pid_t m_pid = -1;
    std::string m_display;
};

// A device test on a private X server, with unlit, textured draws of vertices as clip
// coordinates.
class XServerDevice : public DeviceTest {
  protected:
    void SetUp() override
    {
        if (m_server.Display().empty())
            GTEST_SKIP() << "Xvfb cannot be started";
        // A host an earlier test of this process started is on another driver.
        HostShutdown();
        setenv("DISPLAY", m_server.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        DeviceTest::SetUp();
    }

    void TearDown() override
    {
        DeviceTest::TearDown();
        HostShutdown(); // before the X server goes
    }

    HRESULT Create(const D3DPRESENT_PARAMETERS &p)
    {
        const HRESULT made = DeviceTest::Create(p);
        if (FAILED(made))
            return made;
        IdentityTransforms();
        m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        m_device->SetVertexShader(0x112);
        return made;
    }

    // A triangle of one texture colour with slanted edges, in the upper left only: antialiasing
    // shows on its edges, and the frame turned upside down is another.
    void Triangle(IDirect3DTexture8 *texture)
    {
        IDirect3DVertexBuffer8 *buffer = Buffer({{-0.9f, -0.2f, 0.5f, 0, 0, -1, 0, 0},
                                                 {-0.6f, 0.9f, 0.5f, 0, 0, -1, 0, 0},
                                                 {0.3f, 0.4f, 0.5f, 0, 0, -1, 0, 0}});
        m_device->SetTexture(0, texture);
        m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        buffer->Release();
    }

    PrivateXServer m_server;
    // The next test in this process gets the display and driver it started with back.
    SavedEnvironment m_environment{"DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY"};
};

struct DepthCase {
    const char *name;
    D3DFORMAT depth;
    int samples;
    // Two quads whose depths differ by less than a 16-bit step: with 16-bit depth they compare
    // equal and the second one passes LESSEQUAL; with 24 bits it lies behind the first.
    bool secondShows;
};

void PrintTo(const DepthCase &c, std::ostream *os)
{
    *os << c.name;
}

class WindowDepth : public XServerDevice, public ::testing::WithParamInterface<DepthCase> {
  protected:
    // A device of the case's depth format and samples.
    HRESULT Create(const DepthCase &c)
    {
        D3DPRESENT_PARAMETERS p = Windowed();
        p.AutoDepthStencilFormat = c.depth;
        p.MultiSampleType = D3DMULTISAMPLE_TYPE(c.samples);
        return XServerDevice::Create(p);
    }

    // A quad over the whole back buffer at depth z, of one texture colour, unlit.
    void Quad(float z, IDirect3DTexture8 *texture)
    {
        IDirect3DVertexBuffer8 *buffer = Buffer({{-1, -1, z, 0, 0, -1, 0, 1},
                                                 {-1, 1, z, 0, 0, -1, 0, 0},
                                                 {1, -1, z, 0, 0, -1, 1, 1},
                                                 {1, 1, z, 0, 0, -1, 1, 0}});
        m_device->SetTexture(0, texture);
        m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
        EXPECT_EQ(m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        buffer->Release();
    }
};

// Pixels between the triangle's colour and the background's: its edges smoothed.
int HalfTones(const SeamImage &frame)
{
    int halfTones = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const int red = (frame.Pixel(x, y) >> 16) & 0xFF;
            halfTones += red > 20 && red < 235;
        }
    }
    return halfTones;
}

TEST_P(WindowDepth, FrameInTheWindowKeepsTheDevicesDepthPrecision)
{
    const DepthCase &c = GetParam();
    ASSERT_EQ(Create(c), D3D_OK);
    // ES resolves a multisampled frame only into an image of the window's exact format, which the
    // device's images do not have: there the frame goes through them.
    EXPECT_EQ(GlDrawsIntoWindow(m_device), !(OnEsPath() && c.samples > 0))
        << "the window's own buffers have the formats";

    IDirect3DTexture8 *red = SolidTexture(255, 0, 0);
    IDirect3DTexture8 *green = SolidTexture(0, 255, 0);
    const float first = (30000.0f + 0.25f) / 65535.0f;
    const float second = first + 0.2f / 65535.0f;

    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->BeginScene();
    Quad(first, red);
    Quad(second, green);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage front = SeamReadFrontBuffer();
    red->Release();
    green->Release();

    ASSERT_EQ(front.width, kWidth);
    const std::uint32_t centre = front.Pixel(kWidth / 2, kHeight / 2);
    if (c.secondShows)
        ExpectNear(centre, 0, 255, 0, 2, "the second quad, equal in 16 bits");
    else
        ExpectNear(centre, 255, 0, 0, 2, "the first quad, nearer in 24 bits");
}

// The front buffer read is the frame the window showed, pixel for pixel, whether it is kept as the
// frame's record and drawn again (with the window's samples where it has them, then resolved) or
// copied out of the window at Present.
TEST_P(WindowDepth, FrontBufferIsTheWindowsFramePixelForPixel)
{
    const DepthCase &c = GetParam();
    ASSERT_EQ(Create(c), D3D_OK);
    if (OnEsPath() && c.samples > 0)
        GTEST_SKIP() << "on ES a multisampled frame is not drawn into the window";
    ASSERT_TRUE(GlDrawsIntoWindow(m_device));
    SeamKeepPresentedFrames(true);
    IDirect3DTexture8 *red = SolidTexture(255, 0, 0);
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied at Present" : "drawn again from the record");
        ReadAGreenFrameFirst(m_device, copied);
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        m_device->BeginScene();
        Triangle(red);
        m_device->EndScene();
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        const SeamImage front = SeamReadFrontBuffer();
        const SeamImage window = SeamLastPresentedFrame();
        ASSERT_EQ(window.width, kWidth);
        EXPECT_EQ(FirstDifference(window, front), "");
        ExpectNear(window.Pixel(kWidth / 4, kHeight / 3), 255, 0, 0, 0, "the triangle, upper left");
        ExpectNear(window.Pixel(kWidth / 4, kHeight * 3 / 4), 0, 0, 0, 0, "lower left, empty");
        if (c.samples > 0)
            EXPECT_GT(HalfTones(front), 40) << "smoothed edges";
        else
            EXPECT_EQ(HalfTones(front), 0) << "hard edges";
    }
    red->Release();
}

// The window resized while a frame is drawn into it: Present shows that frame from the back image,
// drawn again from its record or copied out of the window, and it is the front buffer.
TEST_P(WindowDepth, AFrameInAWindowResizedMidFrameIsTheFrontBuffer)
{
    const DepthCase &c = GetParam();
    ASSERT_EQ(Create(c), D3D_OK);
    if (OnEsPath() && c.samples > 0)
        GTEST_SKIP() << "on ES a multisampled frame is not drawn into the window";
    ASSERT_TRUE(GlDrawsIntoWindow(m_device));
    RECT outer{0, 0, kWidth, kHeight};
    AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
    auto resize = [&](int width, int height) {
        SetWindowPos(m_window, HWND_NOTOPMOST, 0, 0, width + (outer.right - outer.left - kWidth),
                     height + (outer.bottom - outer.top - kHeight), SWP_NOMOVE);
    };
    IDirect3DTexture8 *red = SolidTexture(255, 0, 0);
    auto frame = [&](bool resized, D3DCOLOR background) {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        m_device->BeginScene();
        Triangle(red);
        m_device->EndScene();
        if (resized)
            resize(kWidth * 2, kHeight * 2);
        m_device->Present(nullptr, nullptr, nullptr, nullptr);
        return SeamReadFrontBuffer();
    };
    for (bool copied : {false, true}) {
        SCOPED_TRACE(copied ? "copied out of the window" : "drawn again from the record");
        SeamCopyFrontBufferAtPresent(copied);
        const SeamImage shown = frame(false, 0xFF0000FF);
        // A green frame between: the resized frame must not show what went before it.
        frame(false, 0xFF00FF00);
        const SeamImage resized = frame(true, 0xFF0000FF);
        EXPECT_FALSE(GlDrawsIntoWindow(m_device));
        EXPECT_EQ(FirstDifference(shown, resized), "");
        resize(kWidth, kHeight);
        frame(false, 0xFF000000);
        ASSERT_TRUE(GlDrawsIntoWindow(m_device)) << "the window fits again";
    }
    red->Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, WindowDepth,
                         ::testing::Values(DepthCase{"D16", D3DFMT_D16, 0, true},
                                           DepthCase{"D24X8", D3DFMT_D24X8, 0, false},
                                           DepthCase{"D16_4Samples", D3DFMT_D16, 4, true},
                                           DepthCase{"D24X8_4Samples", D3DFMT_D24X8, 4, false}),
                         [](const ::testing::TestParamInfo<DepthCase> &info) {
                             return std::string(info.param.name);
                         });

// Full screen over a larger desktop, whose mode does not change, shows the frame scaled from the
// back image: the frame is multisampled there, and the window is not, whose samples would only
// add their cost to every swap.
TEST_F(XServerDevice, FullScreenScaledKeepsTheSamplesInTheImages)
{
    D3DPRESENT_PARAMETERS p = FullScreen(kWidth, kHeight, D3DFMT_X8R8G8B8);
    p.MultiSampleType = D3DMULTISAMPLE_TYPE(4);
    ASSERT_EQ(Create(p), D3D_OK);
    EXPECT_FALSE(GlDrawsIntoWindow(m_device));
    GLint bound = 0, sampleBuffers = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    EXPECT_EQ(sampleBuffers, 0) << "the window's buffers";

    IDirect3DTexture8 *red = SolidTexture(255, 0, 0);
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    m_device->BeginScene();
    Triangle(red);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    red->Release();
    EXPECT_GT(HalfTones(SeamReadFrontBuffer()), 40) << "the frame's edges smoothed";
}

// F4 goes between a window and full screen, whose buffers differ in samples: the context of each
// stays parked for the next device of its kind, with what the driver compiled in it.
TEST_F(XServerDevice, AWindowsAndFullScreensContextsAreBothKeptForTheNextDevice)
{
    HostWindow *window = WinHostWindow(m_window);
    const HostGlBuffers windowed{24, 8, 4}, full{24, 8, 0}, other{16, 0, 0};
    bool parked = true;
    HostGlContext *first = HostTakeGlContext(window, windowed, &parked);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(parked);
    HostParkGlContext(first);
    HostGlContext *second = HostTakeGlContext(window, full, &parked);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(parked) << "a context of other buffers is made";
    HostParkGlContext(second);
    // Stops at a fault: a context parked no more is deleted, and must not be parked again.
    ASSERT_EQ(HostTakeGlContext(window, windowed, &parked), first);
    ASSERT_TRUE(parked) << "the window's context waited while full screen's was in use";

    EXPECT_EQ(HostParkGlContext(first), nullptr) << "two kinds stay parked";
    HostGlContext *third = HostTakeGlContext(window, other, &parked);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(HostParkGlContext(third), second) << "a third kind: the one parked longest goes";
    EXPECT_EQ(HostTakeGlContext(window, windowed, &parked), first);
    EXPECT_TRUE(parked);
    EXPECT_EQ(HostParkGlContext(first), nullptr);
}

} // namespace
