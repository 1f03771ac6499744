// SPDX-License-Identifier: MIT
// The whole program run in-process through the test seam: start-up question, main loop, display
// switch, shutdown order, and every failure message with its texts, caption and icon.
#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "platform/d3d8.h"
#include "platform/testing.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct ProgramModule {
    int unused;
} g_module;

HINSTANCE Instance()
{
    return reinterpret_cast<HINSTANCE>(&g_module);
}

int RunProgram()
{
    return WinMain(Instance(), nullptr, const_cast<char *>(""), SW_SHOWNORMAL);
}

// Arguments of a "CreateDevice" log entry, in the order the device logs them.
enum DeviceArg {
    kBehavior,
    kWidth,
    kHeight,
    kFormat,
    kCount,
    kMultiSample,
    kSwapEffect,
    kWindowed,
    kAutoDepth,
    kDepthFormat,
    kFlags,
    kRefresh,
    kInterval,
    kDeviceArgs
};

std::vector<SeamCall> Logged(const std::string &name)
{
    std::vector<SeamCall> found;
    for (const SeamCall &call : SeamDeviceLog())
        if (call.name == name)
            found.push_back(call);
    return found;
}

std::vector<int> WindowedFlags()
{
    std::vector<int> flags;
    for (const SeamCall &call : Logged("CreateDevice"))
        flags.push_back(call.args.size() > kWindowed ? int(call.args[kWindowed]) : -1);
    return flags;
}

// The life of devices in one line: "Create(windowed) Present Release(device) Release(d3d)".
std::string DeviceTrace()
{
    std::string trace;
    for (const SeamCall &call : SeamDeviceLog()) {
        std::string item;
        if (call.name == "CreateDevice" && call.args.size() > kWindowed)
            item = call.args[kWindowed] != 0 ? "CreateWindowed" : "CreateFull";
        else if (call.name == "Present")
            item = "Present";
        else if (call.Releases(HookObject::kDevice))
            item = "ReleaseDevice";
        else if (call.Releases(HookObject::kDirect3D))
            item = "ReleaseD3D";
        if (!item.empty())
            trace += (trace.empty() ? "" : " ") + item;
    }
    return trace;
}

struct Box {
    std::string text;
    std::string caption;
    UINT type;
    bool owned; // owned by the program's window rather than by none
};

void ExpectBoxes(const std::vector<Box> &expected)
{
    const std::vector<SeamMessageBox> &shown = SeamMessageBoxes();
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("message box " + std::to_string(i));
        EXPECT_EQ(shown[i].text, expected[i].text);
        EXPECT_EQ(shown[i].caption, expected[i].caption);
        EXPECT_EQ(shown[i].type, expected[i].type);
        EXPECT_EQ(shown[i].owner != nullptr, expected[i].owned);
    }
}

void ExpectDisplayGone()
{
    EXPECT_EQ(g_scene, nullptr);
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_d3d, nullptr);
    EXPECT_EQ(g_hWnd, nullptr);
}

class Program : public ::testing::Test {
  protected:
    void SetUp() override { SeamEnable(); }
    ScratchDir m_dir;
};

TEST_F(Program, EscapeAndF4InOnePassDrawSwitchThenEnd)
{
    m_dir.WriteSettings("fullscreen=n\n");
    SeamKeyDownAtFrame(1, VK_F4);
    SeamKeyDownAtFrame(1, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(DeviceTrace(), "CreateWindowed Present Present ReleaseDevice ReleaseD3D "
                             "CreateFull ReleaseDevice ReleaseD3D");
    EXPECT_EQ(g_settings.fullscreen, 1);
    EXPECT_EQ(g_keys[VK_F4], 0);
    EXPECT_EQ(g_keys[VK_ESCAPE], 1) << "the loop reads Escape without clearing it";
    EXPECT_EQ(SeamCallCount(HookFault::kDestroyWindow), 2);
    EXPECT_EQ(SeamCallCount(HookFault::kUnregisterClassA), 2);
    EXPECT_EQ(SeamProgramWindow(), nullptr);
    EXPECT_TRUE(SeamMessageBoxes().empty());
    ExpectDisplayGone();
}

TEST_F(Program, QuitEndsWithoutFurtherFrameWhateverKeysAreHeld)
{
    m_dir.WriteSettings("fullscreen=n\n");
    SeamKeyDownAtFrame(1, VK_ESCAPE);
    SeamKeyDownAtFrame(1, VK_F4);
    SeamPostAtFrame(1, WM_CLOSE, 0, 0);

    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(DeviceTrace(), "CreateWindowed Present ReleaseDevice ReleaseD3D");
    EXPECT_EQ(g_keys[VK_F4], 1) << "F4 was never acted on";
    ExpectDisplayGone();
}

TEST_F(Program, EveryKeyDownOfHeldF4SwitchesOnce)
{
    m_dir.WriteSettings("fullscreen=n\n");
    SeamKeyDownAtFrame(1, VK_F4);
    SeamPostAtFrame(3, WM_KEYDOWN, VK_F4, 0x40000001); // automatic repeats
    SeamPostAtFrame(5, WM_KEYDOWN, VK_F4, 0x40000001);
    SeamPostAtFrame(5, WM_KEYDOWN, VK_F4, 0x40000001); // two in one pass count as one
    SeamKeyDownAtFrame(7, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(WindowedFlags(), (std::vector<int>{1, 0, 1, 0}));
    EXPECT_EQ(SeamFramesPresented(), 8);
}

// A press and its release between two frames: the loop and the frame still see the key down
// for one pass, so Escape and F4 act once and a render switch lasts one frame; a key held over
// frames keeps acting in each. The close at frame 8 ends a run that missed its Escape.
TEST_F(Program, AKeyTappedBetweenTwoFramesActsOnce)
{
    struct Step {
        int frame;
        UINT message;
        int key;
    };
    const struct {
        const char *name;
        std::vector<Step> steps;
        int frames;
        std::vector<int> windowed;
        int unlitFrames;
    } cases[] = {
        {"Escape", {{1, WM_KEYDOWN, VK_ESCAPE}, {1, WM_KEYUP, VK_ESCAPE}}, 2, {1}, 0},
        {"F4", {{1, WM_KEYDOWN, VK_F4}, {1, WM_KEYUP, VK_F4}}, 8, {1, 0}, 0},
        {"F4Twice",
         {{1, WM_KEYDOWN, VK_F4},
          {1, WM_KEYUP, VK_F4},
          {4, WM_KEYDOWN, VK_F4},
          {4, WM_KEYUP, VK_F4}},
         8,
         {1, 0, 1},
         0},
        {"LightingSwitch", {{1, WM_KEYDOWN, 'L'}, {1, WM_KEYUP, 'L'}}, 8, {1}, 1},
        {"LightingSwitchHeld", {{1, WM_KEYDOWN, 'L'}, {3, WM_KEYUP, 'L'}}, 8, {1}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SeamEnable();
        m_dir.WriteSettings("fullscreen=n\n");
        std::memset(g_keys.slot, 0, sizeof(g_keys.slot));
        for (const Step &step : c.steps)
            SeamPostAtFrame(step.frame, step.message, WPARAM(step.key),
                            step.message == WM_KEYUP ? LPARAM(0xC0000001u) : 1);
        SeamPostAtFrame(8, WM_CLOSE, 0, 0);

        EXPECT_EQ(RunProgram(), 0);
        EXPECT_EQ(SeamFramesPresented(), c.frames);
        EXPECT_EQ(WindowedFlags(), c.windowed);
        // The frame sets its lighting right after its world matrix.
        int unlit = 0;
        const std::vector<SeamCall> &log = SeamDeviceLog();
        for (std::size_t i = 1; i < log.size(); ++i)
            if (log[i - 1].name == "SetTransform" && log[i - 1].args[0] == D3DTS_WORLD &&
                log[i].name == "SetRenderState" && log[i].args[0] == D3DRS_LIGHTING &&
                log[i].args[1] == FALSE)
                ++unlit;
        EXPECT_EQ(unlit, c.unlitFrames);
        ExpectDisplayGone();
    }
}

// F12 held through F4: every capture shows a frame, the new display's first one (captured before
// anything was presented on its device) included; none is black.
TEST_F(Program, F12HeldThroughF4CapturesAFrameEachTime)
{
    for (const char *settings : {"fullscreen=n\n", "fullscreen=y\n"}) {
        SCOPED_TRACE(settings);
        SeamEnable();
        ScratchDir dir;
        dir.WriteSettings(settings);
        std::memset(g_keys.slot, 0, sizeof(g_keys.slot));
        SeamKeyDownAtFrame(1, VK_F12);
        SeamKeyDownAtFrame(2, VK_F4);
        SeamKeyUpAtFrame(2, VK_F4);
        SeamKeyDownAtFrame(5, VK_ESCAPE);

        EXPECT_EQ(RunProgram(), 0);
        int files = 0;
        for (;; ++files) {
            char name[32];
            std::snprintf(name, sizeof name, "screen%03d.bmp", files);
            std::FILE *file = std::fopen(name, "rb");
            if (!file)
                break;
            std::fseek(file, 54, SEEK_SET);
            int lit = 0;
            for (int c; (c = std::fgetc(file)) != EOF;)
                lit += c > 40 ? 1 : 0;
            std::fclose(file);
            EXPECT_GT(lit, 10000) << name << " is black";
        }
        EXPECT_EQ(files, 5);
    }
}

TEST_F(Program, MinimisedDrawsNothingButStillSeesF4AndEscape)
{
    m_dir.WriteSettings("fullscreen=n\n");
    SeamPostAtFrame(1, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0);
    SeamPostAtFrame(1, WM_SIZE, SIZE_MINIMIZED, 0);
    SeamKeyDownAtFrame(1, VK_F4);
    SeamKeyDownAtFrame(1, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(DeviceTrace(), "CreateWindowed Present ReleaseDevice ReleaseD3D "
                             "CreateFull ReleaseDevice ReleaseD3D");
}

TEST_F(Program, F4AfterResizeUsesTheSettingsSize)
{
    m_dir.WriteSettings("fullscreen=n\nwidth=640\nheight=480\n");
    RECT resized = {};
    RECT afterSwitches = {};
    SeamOnPresent([&](int frame) {
        if (frame == 1) {
            SetWindowPos(SeamProgramWindow(), HWND_NOTOPMOST, 0, 0, 1000, 700,
                         SWP_NOMOVE | SWP_NOZORDER);
            GetClientRect(SeamProgramWindow(), &resized);
        }
        if (frame == 6)
            GetClientRect(SeamProgramWindow(), &afterSwitches);
    });
    SeamKeyDownAtFrame(2, VK_F4);
    SeamKeyDownAtFrame(4, VK_F4);
    SeamKeyDownAtFrame(5, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    ASSERT_GT(resized.right, 640) << "the window could not be resized";

    // The size message of the resize reached the projection: x scale = y scale / aspect.
    float xScale = 0;
    for (const SeamCall &call : SeamDeviceLog()) {
        if (call.name == "CreateDevice" && xScale != 0)
            break;
        if (call.name == "SetTransform" && call.args.size() == 17 &&
            call.args[0] == D3DTS_PROJECTION)
            xScale = float(call.args[1]);
    }
    EXPECT_NEAR(xScale, 2.4142134f * resized.bottom / resized.right, 1e-5);

    const std::vector<SeamCall> devices = Logged("CreateDevice");
    ASSERT_EQ(devices.size(), 3u);
    for (const SeamCall &device : devices) {
        EXPECT_EQ(device.args[kWidth], 640);
        EXPECT_EQ(device.args[kHeight], 480);
    }
    EXPECT_EQ(afterSwitches.right, 640);
    EXPECT_EQ(afterSwitches.bottom, 480);
}

TEST_F(Program, HardwareVertexProcessingRefusedFallsBackSilently)
{
    m_dir.WriteSettings("fullscreen=n\n");
    SeamFailCall(HookFault::kCreateDeviceHardware);
    SeamKeyDownAtFrame(1, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    const std::vector<SeamCall> devices = Logged("CreateDevice");
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].args[kBehavior], D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(devices[1].args[kBehavior], D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    for (int arg = kWidth; arg < kDeviceArgs; ++arg)
        EXPECT_EQ(devices[1].args[arg], devices[0].args[arg]) << "argument " << arg;
    EXPECT_TRUE(SeamMessageBoxes().empty());
    EXPECT_EQ(SeamFramesPresented(), 2);
}

// Present parameters by colour depth, mode and synchronisation.
struct PresentCase {
    const char *name;
    const char *settings;
    int desktopBits;
    bool windowed;
    D3DFORMAT format;
    D3DFORMAT depth;
    DWORD interval;
    int multisample;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PresentCase &c, std::ostream *out)
{
    *out << c.name;
}

const PresentCase kPresentCases[] = {
    {"Window16", "colorbit=16\n", 32, true, D3DFMT_X8R8G8B8, D3DFMT_D16, 0, 0},
    {"Window24", "colorbit=24\n", 32, true, D3DFMT_X8R8G8B8, D3DFMT_D16, 0, 0},
    {"Window32", "colorbit=32\n", 32, true, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 0, 0},
    {"Window15", "colorbit=15\n", 32, true, D3DFMT_X8R8G8B8, D3DFMT_D24X8, 0, 0},
    {"Window16OnDesktop16", "colorbit=16\n", 16, true, D3DFMT_R5G6B5, D3DFMT_D16, 0, 0},
    {"WindowIgnoresSynchronization", "colorbit=32\nsynchronization=y\n", 32, true, D3DFMT_X8R8G8B8,
     D3DFMT_D24X8, D3DPRESENT_INTERVAL_DEFAULT, 0},
    {"WindowMultisample", "colorbit=32\nmultisample=4\n", 32, true, D3DFMT_X8R8G8B8, D3DFMT_D24X8,
     0, 4},
    {"Full16", "colorbit=16\n", 32, false, D3DFMT_R5G6B5, D3DFMT_D16, D3DPRESENT_INTERVAL_IMMEDIATE,
     0},
    {"Full24", "colorbit=24\n", 32, false, D3DFMT_R8G8B8, D3DFMT_D16, D3DPRESENT_INTERVAL_IMMEDIATE,
     0},
    {"Full32", "colorbit=32\n", 32, false, D3DFMT_X8R8G8B8, D3DFMT_D24X8,
     D3DPRESENT_INTERVAL_IMMEDIATE, 0},
    {"Full15TakesDesktopFormat", "colorbit=15\n", 32, false, D3DFMT_X8R8G8B8, D3DFMT_D24X8,
     D3DPRESENT_INTERVAL_IMMEDIATE, 0},
    {"Full15OnDesktop16", "colorbit=15\n", 16, false, D3DFMT_R5G6B5, D3DFMT_D24X8,
     D3DPRESENT_INTERVAL_IMMEDIATE, 0},
    {"FullSynchronized", "colorbit=32\nsynchronization=y\n", 32, false, D3DFMT_X8R8G8B8,
     D3DFMT_D24X8, D3DPRESENT_INTERVAL_ONE, 0},
};

class PresentParameters : public ::testing::TestWithParam<PresentCase> {
  protected:
    void SetUp() override { SeamEnable(); }
    ScratchDir m_dir;
};

TEST_P(PresentParameters, PassedToCreateDevice)
{
    const PresentCase &c = GetParam();
    m_dir.WriteSettings(std::string("width=640\nheight=480\n") +
                        (c.windowed ? "fullscreen=n\n" : "fullscreen=y\n") + c.settings);
    SeamSetDesktopMode(1024, 768, c.desktopBits);
    SeamKeyDownAtFrame(1, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    const std::vector<SeamCall> devices = Logged("CreateDevice");
    ASSERT_EQ(devices.size(), 1u);
    const std::vector<double> &a = devices[0].args;
    ASSERT_EQ(a.size(), std::size_t(kDeviceArgs));
    EXPECT_EQ(a[kBehavior], D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(a[kWidth], 640);
    EXPECT_EQ(a[kHeight], 480);
    EXPECT_EQ(a[kFormat], c.format);
    EXPECT_EQ(a[kCount], 1);
    EXPECT_EQ(a[kMultiSample], c.multisample);
    EXPECT_EQ(a[kSwapEffect], D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(a[kWindowed], c.windowed ? 1 : 0);
    EXPECT_EQ(a[kAutoDepth], 1);
    EXPECT_EQ(a[kDepthFormat], c.depth);
    EXPECT_EQ(a[kFlags], 0);
    EXPECT_EQ(a[kRefresh], 0);
    EXPECT_EQ(a[kInterval], double(c.interval));
    EXPECT_TRUE(SeamMessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, PresentParameters, ::testing::ValuesIn(kPresentCases),
                         [](const ::testing::TestParamInfo<PresentCase> &info) {
                             return std::string(info.param.name);
                         });

// The start-up question: asked once, its answer decides the first mode, F4 never asks again.
struct QuestionCase {
    const char *name;
    const char *settings; // null: no settings file
    int answer;
    bool english;
    bool windowed;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const QuestionCase &c, std::ostream *out)
{
    *out << c.name;
}

const QuestionCase kQuestionCases[] = {
    {"NoFileAnswerNo", nullptr, IDNO, true, true},
    {"NoFileAnswerYes", nullptr, IDYES, true, false},
    {"SlovakAnswerNo", "fullscreen=m\nlanguage=1\n", IDNO, false, true},
    {"YesOverridesWindowLine", "fullscreen=n\nfullscreen=m\n", IDYES, true, false},
    {"NoOverridesFullLine", "fullscreen=m\nfullscreen=y\n", IDNO, true, true},
};

class Question : public ::testing::TestWithParam<QuestionCase> {
  protected:
    void SetUp() override { SeamEnable(); }
    ScratchDir m_dir;
};

TEST_P(Question, DecidesTheFirstMode)
{
    const QuestionCase &c = GetParam();
    if (c.settings != nullptr)
        m_dir.WriteSettings(c.settings);
    SeamAnswerMessageBoxes({c.answer});
    SeamKeyDownAtFrame(1, VK_F4);
    SeamKeyDownAtFrame(2, VK_ESCAPE);

    EXPECT_EQ(RunProgram(), 0);
    const UINT type = MB_YESNO | MB_ICONQUESTION;
    if (c.english)
        ExpectBoxes(
            {{"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?", type, false}});
    else
        ExpectBoxes(
            {{"Cela obrazovka?", "Nastavenie obrazovky (pocas behu pomocou F4)", type, false}});
    const int first = c.windowed ? 1 : 0;
    EXPECT_EQ(WindowedFlags(), (std::vector<int>{first, 1 - first}));
}

INSTANTIATE_TEST_SUITE_P(Answers, Question, ::testing::ValuesIn(kQuestionCases),
                         [](const ::testing::TestParamInfo<QuestionCase> &info) {
                             return std::string(info.param.name);
                         });

// The texts take a third row with its own question and messages, read as any row is; the program
// still shows the row its language flag chooses, so "language = 2" leaves it English.
TEST_F(Program, TheTextsTakeAThirdRowThatTheSettingsDoNotChoose)
{
    MadeUpLanguage third;
    const LanguageTexts &made = TextsOf(MadeUpLanguage::kRow);
    EXPECT_STREQ(made.question.text, "Plenum?");
    EXPECT_STREQ(made.messages[kNoWindow].caption, "ERRATUM");
    m_dir.WriteSettings("fullscreen=m\nlanguage=2\n");
    SeamAnswerMessageBoxes({IDYES});
    SeamFailCall(HookFault::kCreateWindowExA, 1);

    EXPECT_EQ(RunProgram(), 0);
    ExpectBoxes({{"Would You Like To Run In Fullscreen Mode?", "Start FullScreen?",
                  MB_YESNO | MB_ICONQUESTION, false},
                 {"Window Creation Error.", "ERROR", MB_OK | MB_ICONEXCLAMATION, false}});
    EXPECT_EQ(g_settings.english, 1);
}

// Failures: which boxes appear, in which order, in each language.
enum MessageId {
    kNoDirect3D,
    kNoClass,
    kNoWindow,
    kNoDisplayMode,
    kNoDevice,
    kNoScene,
    kNoTexture,
    kWindowNotDestroyed,
    kClassNotUnregistered,
};

Box Expected(MessageId id, bool english)
{
    switch (id) {
    case kNoDirect3D:
        return english
                   ? Box{"Couldn't initialize Direct3D\nMake sure you have DirectX 8.1 or later "
                         "installed.",
                         "Error", MB_OK | MB_ICONERROR, false}
                   : Box{"Nemozem inicializovat DX8.1\nPravdepodobne DX8.1 nie je spravne "
                         "nainstalovany",
                         "Error", MB_OK | MB_ICONERROR, false};
    case kNoClass:
        return english ? Box{"Failed To Register The Window Class.", "ERROR", MB_OK | MB_ICONERROR,
                             false}
                       : Box{"Chyba pri registracii triedy okna.", "ERROR", MB_OK | MB_ICONERROR,
                             false};
    case kNoWindow:
        return english ? Box{"Window Creation Error.", "ERROR", MB_OK | MB_ICONEXCLAMATION, false}
                       : Box{"Chyba pri tvorbe okna.", "ERROR", MB_OK | MB_ICONEXCLAMATION, false};
    case kNoDisplayMode:
        return Box{"Error in GetAdapterDisplayMode.", "ERROR", MB_OK | MB_ICONEXCLAMATION, false};
    case kNoDevice:
        return english ? Box{"Couldn't create Direct3D device interface.", "Error",
                             MB_OK | MB_ICONERROR, false}
                       : Box{"Nemozem vytvorit rozhranie pre kreslenie.\r\nPravdepodobne "
                             "zariadenie nepodporuje pozadovane rozlisenie a rezim.\r\nCreat "
                             "IDirect3DDevice8 fail.",
                             "ERROR", MB_OK | MB_ICONEXCLAMATION, false};
    case kNoScene:
        return english
                   ? Box{"Couldn't initialize scene.", "ERROR", MB_OK | MB_ICONEXCLAMATION, false}
                   : Box{"Chyba pri vytvarani sceny.", "ERROR", MB_OK | MB_ICONEXCLAMATION, false};
    case kNoTexture:
        return Box{"Textura Nenajdena", "Error", MB_OK, true};
    case kWindowNotDestroyed:
        return english ? Box{"Error: hWnd.", "ERROR", MB_OK | MB_ICONINFORMATION, false}
                       : Box{"Chyba: hWnd.", "ERROR", MB_OK | MB_ICONINFORMATION, false};
    case kClassNotUnregistered:
        return english
                   ? Box{"Couldn't unregister window class", "ERROR", MB_OK | MB_ICONINFORMATION,
                         false}
                   : Box{"Nejde odregistrovat okno.", "ERROR", MB_OK | MB_ICONINFORMATION, false};
    }
    return {};
}

struct FailureCase {
    const char *name;
    std::vector<std::pair<HookFault, int>> faults; // point, n-th call
    bool texture;                                  // data/mars.JPG present
    std::vector<std::pair<int, int>> keys;         // frame, key pressed
    std::vector<MessageId> boxes;
    int frames;
    int windowsDestroyed; // calls of DestroyWindow: never twice for one window
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const FailureCase &c, std::ostream *out)
{
    *out << c.name;
}

const std::vector<std::pair<int, int>> kEscape = {{1, VK_ESCAPE}};
const std::vector<std::pair<int, int>> kF4 = {{1, VK_F4}};

const FailureCase kFailureCases[] = {
    {"Direct3DCreate8", {{HookFault::kDirect3DCreate8, 1}}, true, {}, {kNoDirect3D}, 0, 0},
    {"RegisterClassExA",
     {{HookFault::kRegisterClassExA, 1}},
     true,
     {},
     {kClassNotUnregistered, kNoClass},
     0,
     0},
    {"CreateWindowExA", {{HookFault::kCreateWindowExA, 1}}, true, {}, {kNoWindow}, 0, 0},
    {"GetAdapterDisplayMode",
     {{HookFault::kGetAdapterDisplayMode, 1}},
     true,
     {},
     {kNoDisplayMode},
     0,
     1},
    {"CreateDevice",
     {{HookFault::kCreateDeviceHardware, 1}, {HookFault::kCreateDeviceSoftware, 1}},
     true,
     {},
     {kNoDevice},
     0,
     1},
    {"CreateVertexBuffer", {{HookFault::kCreateVertexBuffer, 1}}, true, {}, {kNoScene}, 0, 1},
    {"LockVertexBuffer", {{HookFault::kLock, 1}}, true, {}, {kNoScene}, 0, 1},
    {"D3DXCreateFont", {{HookFault::kD3DXCreateFont, 1}}, true, {}, {kNoScene}, 0, 1},
    {"D3DXCreateTextureFromFileExA",
     {{HookFault::kD3DXCreateTextureFromFileExA, 1}},
     true,
     {},
     {kNoTexture, kNoScene},
     0,
     1},
    {"TextureFileMissing", {}, false, {}, {kNoTexture, kNoScene}, 0, 1},
    // The window that could not be destroyed keeps its class registered.
    {"DestroyWindowAtEnd",
     {{HookFault::kDestroyWindow, 1}},
     true,
     kEscape,
     {kWindowNotDestroyed, kClassNotUnregistered},
     2,
     1},
    {"UnregisterClassAtEnd",
     {{HookFault::kUnregisterClassA, 1}},
     true,
     kEscape,
     {kClassNotUnregistered},
     2,
     1},
    // After a failed unregister the next display is made without a module handle and works.
    {"DestroyWindowAtF4",
     {{HookFault::kDestroyWindow, 1}},
     true,
     {{1, VK_F4}, {3, VK_ESCAPE}},
     {kWindowNotDestroyed, kClassNotUnregistered},
     4,
     2},
    {"Direct3DCreate8AfterF4", {{HookFault::kDirect3DCreate8, 2}}, true, kF4, {kNoDirect3D}, 2, 1},
    {"CreateWindowExAAfterF4", {{HookFault::kCreateWindowExA, 2}}, true, kF4, {kNoWindow}, 2, 1},
    // The first display was made with hardware processing, so the software try is the first.
    {"CreateDeviceAfterF4",
     {{HookFault::kCreateDeviceHardware, 2}, {HookFault::kCreateDeviceSoftware, 1}},
     true,
     kF4,
     {kNoDevice},
     2,
     2},
    {"SceneAfterF4", {{HookFault::kD3DXCreateFont, 2}}, true, kF4, {kNoScene}, 2, 2},
};

class Failure : public ::testing::TestWithParam<std::tuple<FailureCase, bool>> {
  protected:
    void SetUp() override { SeamEnable(); }
    // The window and class that a failed teardown kept go with the test, as they would with its
    // process, so that the next program of this process can register its class.
    void TearDown() override
    {
        if (HWND left = SeamProgramWindow())
            DestroyWindow(left);
        UnregisterClassA("DX", Instance());
        UnregisterClassA("DX", nullptr);
    }
};

TEST_P(Failure, ShowsItsMessagesAndEndsWithZero)
{
    const FailureCase &c = std::get<0>(GetParam());
    const bool english = std::get<1>(GetParam());
    ScratchDir dir(c.texture);
    dir.WriteSettings(std::string("fullscreen=n\nlanguage=") + (english ? "0" : "1") + "\n");
    for (const auto &fault : c.faults)
        SeamFailCall(fault.first, fault.second);
    for (const auto &key : c.keys)
        SeamKeyDownAtFrame(key.first, key.second);

    EXPECT_EQ(RunProgram(), 0);
    std::vector<Box> expected;
    for (MessageId id : c.boxes)
        expected.push_back(Expected(id, english));
    ExpectBoxes(expected);
    EXPECT_EQ(SeamFramesPresented(), c.frames);
    EXPECT_EQ(SeamCallCount(HookFault::kDestroyWindow), c.windowsDestroyed);
    EXPECT_EQ(g_scene, nullptr);
    EXPECT_EQ(g_device, nullptr);
    EXPECT_EQ(g_d3d, nullptr);
    EXPECT_EQ(g_hWnd, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Points, Failure,
                         ::testing::Combine(::testing::ValuesIn(kFailureCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<FailureCase, bool>> &info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_English" : "_Slovak");
                         });

// The texture a FIFO with no writer, a directory or a device: the scene reports it as a texture
// it cannot load, at once, and standard error says why.
class TextureNotAPlainFile : public ::testing::TestWithParam<NotAPlainFile> {
  protected:
    void SetUp() override { SeamEnable(); }
    ScratchDir m_dir{false};
};

TEST_P(TextureNotAPlainFile, ShowsTheTextureMessage)
{
    m_dir.WriteSettings("fullscreen=n\n");
    MakeNotAPlainFile(m_dir.Path() + "/data/mars.JPG", GetParam());

    testing::internal::CaptureStderr();
    EXPECT_EQ(RunProgram(), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("data/mars.JPG is a"), std::string::npos) << said;
    ExpectBoxes({Expected(kNoTexture, true), Expected(kNoScene, true)});
    EXPECT_EQ(SeamFramesPresented(), 0);
    ExpectDisplayGone();
}

INSTANTIATE_TEST_SUITE_P(Kinds, TextureNotAPlainFile,
                         ::testing::Values(NotAPlainFile::Directory, NotAPlainFile::Device,
                                           NotAPlainFile::Fifo),
                         [](const ::testing::TestParamInfo<NotAPlainFile> &info) {
                             return std::string(NotAPlainFileName(info.param));
                         });

// Sizes at the int32 limit, where the settings reader saturates longer numbers: the window's outer
// size is worked out without wrapping around, and a window that large cannot be had.
struct HugeSizeCase {
    const char *name;
    const char *settings;
};

void PrintTo(const HugeSizeCase &c, std::ostream *out)
{
    *out << c.name;
}

const HugeSizeCase kHugeSizes[] = {
    {"WidthInWindow", "fullscreen=n\nwidth=2147483647\n"},
    {"HeightInWindow", "fullscreen=n\nheight=2147483647\n"},
    {"BothInFullScreen", "fullscreen=y\nwidth=2147483647\nheight=2147483647\n"},
    {"LongerNumbersInWindow", "fullscreen=n\nwidth=99999999999999\nheight=99999999999999\n"},
};

class HugeSize : public ::testing::TestWithParam<HugeSizeCase> {
  protected:
    void SetUp() override { SeamEnable(); }
    ScratchDir m_dir;
};

TEST_P(HugeSize, EndsWithWindowCreationError)
{
    m_dir.WriteSettings(GetParam().settings);
    SeamKeyDownAtFrame(1, VK_ESCAPE); // ends the run should a display come up after all
    EXPECT_EQ(RunProgram(), 0);
    ExpectBoxes({Expected(kNoWindow, true)});
    EXPECT_EQ(SeamFramesPresented(), 0);
    ExpectDisplayGone();
}

INSTANTIATE_TEST_SUITE_P(Settings, HugeSize, ::testing::ValuesIn(kHugeSizes),
                         [](const ::testing::TestParamInfo<HugeSizeCase> &info) {
                             return std::string(info.param.name);
                         });

// A class "DX" that already exists makes the registration fail for real; the unregister in the
// teardown then succeeds, so only the registration message appears.
TEST_F(Program, RegisteredClassMakesRegistrationFailWithOneMessage)
{
    m_dir.WriteSettings("fullscreen=n\n");
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = Instance();
    windowClass.lpszClassName = "DX";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);

    EXPECT_EQ(RunProgram(), 0);
    ExpectBoxes({Expected(kNoClass, true)});
    EXPECT_EQ(SeamFramesPresented(), 0);
    ExpectDisplayGone();
}

} // namespace
