// The depth buffer a window's frame is drawn with, on a real X server (a private Xvfb, with GLX):
// a frame drawn straight into the window must keep the depth format the device was made with.
#include "d3d8_test_support.h"
#include "platform/host/host.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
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

struct DepthCase {
    const char *name;
    D3DFORMAT depth;
    // Two quads whose depths differ by less than a 16-bit step: with 16-bit depth they compare
    // equal and the second one passes LESSEQUAL; with 24 bits it lies behind the first.
    bool secondShows;
};

class WindowDepth : public DeviceTest, public ::testing::WithParamInterface<DepthCase> {
  protected:
    void SetUp() override
    {
        if (m_server.Display().empty())
            GTEST_SKIP() << "Xvfb cannot be started";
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

    PrivateXServer m_server;
};

TEST_P(WindowDepth, FrameInTheWindowKeepsTheDevicesDepthPrecision)
{
    const DepthCase &c = GetParam();
    D3DPRESENT_PARAMETERS p = Windowed();
    p.AutoDepthStencilFormat = c.depth;
    ASSERT_EQ(Create(p), D3D_OK);
    EXPECT_TRUE(GlDrawsIntoWindow(m_device)) << "the window's own buffers have the formats";

    IdentityTransforms();
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    m_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    m_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    m_device->SetVertexShader(0x112);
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

INSTANTIATE_TEST_SUITE_P(Formats, WindowDepth,
                         ::testing::Values(DepthCase{"D16", D3DFMT_D16, true},
                                           DepthCase{"D24X8", D3DFMT_D24X8, false}),
                         [](const ::testing::TestParamInfo<DepthCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
