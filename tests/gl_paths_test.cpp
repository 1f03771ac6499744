// SPDX-License-Identifier: MIT
// The device's two paths, OpenGL 3.3 core and OpenGL ES 3.0: which one QUORVANE_GL and the driver
// give, what the user is told where the driver offers neither, and that both draw the same
// pictures of the same state.
#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "gl_api.h"
#include "platform/host/host_export.h"
#include "scene/scene.h"
#include "scene_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Mesa reads its version overrides once a process, so each driver is a case of its own process.
struct DriverCase {
    const char *name;
    const char *glOverride;   // MESA_GL_VERSION_OVERRIDE, or null
    const char *glesOverride; // MESA_GLES_VERSION_OVERRIDE, or null
    const char *asked;        // QUORVANE_GL
    int english;
    bool es;             // the device is made, on ES (else on OpenGL 3.3)
    const char *refusal; // or it is refused, and standard error has this line
    const char *slovak;  // and this one
    const char *boxText; // in this message box
};

void PrintTo(const DriverCase &c, std::ostream *out)
{
    *out << c.name;
}

const DriverCase g_driverCases[] = {
    {"Gl45", nullptr, nullptr, "auto", 1, false, nullptr, nullptr, nullptr},
    {"Gl45ForcedEs", nullptr, nullptr, "es", 1, true, nullptr, nullptr, nullptr},
    {"Gl31TakesEs", "3.1", nullptr, nullptr, 1, true, nullptr, nullptr, nullptr},
    {"Gl31ForcedGl", "3.1", nullptr, "gl", 1, false,
     "needs OpenGL 3.3; this driver offers OpenGL 3.1 and OpenGL ES 3.",
     "potrebuje OpenGL 3.3; tento ovladac ponuka OpenGL 3.1 a OpenGL ES 3.",
     "Couldn't create Direct3D device interface."},
    {"Gl31Es20", "3.1", "2.0", nullptr, 0, false,
     "needs OpenGL 3.3 or OpenGL ES 3.0; this driver offers OpenGL 3.1 and OpenGL ES 2.0",
     "potrebuje OpenGL 3.3 alebo OpenGL ES 3.0; tento ovladac ponuka OpenGL 3.1 a OpenGL ES 2.0",
     "Nemozem vytvorit rozhranie pre kreslenie.\r\nPravdepodobne zariadenie nepodporuje "
     "pozadovane rozlisenie a rezim.\r\nCreat IDirect3DDevice8 fail."},
};

class DriverPath : public DisplayFixture, public ::testing::WithParamInterface<DriverCase> {
  protected:
    void SetUp() override {}
    // The host's GL stays as it was chosen until video starts again.
    void TearDown() override
    {
        DisplayFixture::TearDown();
        HostShutdown();
    }
};

TEST_P(DriverPath, TakesTheGlItCanOrSaysWhatItNeeds)
{
    const DriverCase &c = GetParam();
    if (OnEsPath())
        GTEST_SKIP() << "chooses its own GL";
    if ((c.glOverride || c.glesOverride) &&
        ::testing::UnitTest::GetInstance()->test_to_run_count() != 1)
        GTEST_SKIP() << "Mesa reads its version overrides once a process: run alone, as ctest does";
    auto set = [](const char *name, const char *value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    SavedEnvironment saved{"MESA_GL_VERSION_OVERRIDE", "MESA_GLSL_VERSION_OVERRIDE",
                           "MESA_GLES_VERSION_OVERRIDE", "QUORVANE_GL"};
    set("MESA_GL_VERSION_OVERRIDE", c.glOverride);
    set("MESA_GLSL_VERSION_OVERRIDE", c.glOverride ? "140" : nullptr);
    set("MESA_GLES_VERSION_OVERRIDE", c.glesOverride);
    set("QUORVANE_GL", c.asked);
    CloseDisplay();
    HostShutdown(); // video starts again, and reads QUORVANE_GL then
    ::testing::internal::CaptureStderr();
    const bool made = OpenDisplay(320, 240, false, c.english);
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (!c.refusal) {
        ASSERT_TRUE(made) << said;
        EXPECT_EQ(GlEs(), c.es);
        EXPECT_TRUE(SeamMessageBoxes().empty());
        EXPECT_EQ(said.find("needs"), std::string::npos) << said;
        return;
    }
    EXPECT_FALSE(made);
    EXPECT_NE(said.find(std::string("quorvane: ") + c.refusal), std::string::npos) << said;
    EXPECT_NE(said.find(std::string("quorvane: ") + c.slovak), std::string::npos) << said;
    ASSERT_EQ(SeamMessageBoxes().size(), 1u);
    EXPECT_EQ(SeamMessageBoxes()[0].text, c.boxText) << "the device's own text, unchanged";
}

INSTANTIATE_TEST_SUITE_P(Drivers, DriverPath, ::testing::ValuesIn(g_driverCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A state of the scene: the display's settings and the keys held.
struct PictureCase {
    const char *name;
    bool fullscreen;
    int colorbit;
    int multisample;
    std::vector<int> keys;
    // How far a channel may differ: the last bit of an 8-bit channel, one step of a 5-bit one
    // (255 / 31, rounded up) where a value falls between two steps on one path and not the other.
    int near = 2;
};

void PrintTo(const PictureCase &c, std::ostream *out)
{
    *out << c.name;
}

const PictureCase g_pictureCases[] = {
    {"Window", false, 32, 0, {}},
    {"WindowDepth16", false, 16, 0, {}},
    {"Multisample4", false, 32, 4, {}},
    {"FullScreen16", true, 16, 0, {}, 9},
    {"FullScreen24", true, 24, 0, {}},
    {"FullScreen32", true, 32, 0, {}},
    {"UnlitUntextured", false, 32, 0, {kKeyL, kKeyT}},
    {"WireframeFlat", false, 32, 0, {kKeyP, kKeyF}},
    {"Help", false, 32, 0, {kKeyH}},
};

class SamePictures : public DisplayFixture, public ::testing::WithParamInterface<PictureCase> {
  protected:
    void SetUp() override {}

    struct Frames {
        SeamImage front;  // the front buffer, as F12 reads it
        SeamImage window; // what the window showed
    };

    // The scene's second frame in this state on the GL asked for, and the GL it was drawn with.
    Frames Frame(const char *gl, bool *es)
    {
        setenv("QUORVANE_GL", gl, 1);
        const PictureCase &c = GetParam();
        CloseDisplay();
        HostShutdown();
        SeamEnable();
        ReleaseAllKeys();
        g_settings = AppSettings();
        g_settings.width = 400;
        g_settings.height = 300;
        g_settings.colorbit = c.colorbit;
        g_settings.multisample = c.multisample;
        g_initFailed = 0;
        g_spinAngle = 30.0f;
        Frames frame;
        if (!CreateDisplay("Quorvane", 400, 300, c.colorbit, c.fullscreen)) {
            ADD_FAILURE() << "no display on " << gl;
            return frame;
        }
        PumpMessages();
        *es = GlEs();
        SeamKeepPresentedFrames(true);
        FrameWith(c.keys); // the first frame's rate text is a placeholder
        frame.front = FrameWith(c.keys);
        frame.window = SeamLastPresentedFrame();
        CloseDisplay();
        HostShutdown();
        return frame;
    }
};

// The two paths rasterise the same triangles by the same rules and shade them alike, but ES draws
// a wireframe as lines from index lists of its own (gl_es_draw.h), whose pixels differ from the
// fill mode's lines along a few edges.

TEST_P(SamePictures, OnBothPaths)
{
    if (OnEsPath())
        GTEST_SKIP() << "draws on both paths itself";
    bool glEs = true, esEs = false;
    const Frames gl = Frame("gl", &glEs);
    const Frames es = Frame("es", &esEs);
    unsetenv("QUORVANE_GL");
    ASSERT_FALSE(glEs);
    ASSERT_TRUE(esEs);
    const struct {
        const char *what;
        const SeamImage &gl, &es;
    } pairs[] = {{"front buffer", gl.front, es.front}, {"window", gl.window, es.window}};
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.what);
        ASSERT_EQ(pair.gl.width, pair.es.width);
        ASSERT_EQ(pair.gl.height, pair.es.height);
        ASSERT_GT(pair.gl.width, 0);
        int far = 0, worst = 0;
        for (std::size_t i = 0; i < pair.gl.rgba.size(); i += 4) {
            int difference = 0;
            for (std::size_t k = 0; k < 3; ++k)
                difference = std::max(
                    difference, std::abs(int(pair.gl.rgba[i + k]) - int(pair.es.rgba[i + k])));
            far += difference > GetParam().near;
            worst = std::max(worst, difference);
        }
        const int pixels = pair.gl.width * pair.gl.height;
        std::printf("%s, %s: %d of %d pixels differ by more than %d, the worst by %d\n",
                    GetParam().name, pair.what, far, pixels, GetParam().near, worst);
        // At most one pixel in a thousand, beyond the channels' last step.
        EXPECT_LE(far, pixels / 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(States, SamePictures, ::testing::ValuesIn(g_pictureCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
