// SPDX-License-Identifier: MIT
// The test seam: the platform's hooks, steered by the calls in testing.h.
#include "platform/hooks/hooks_export.h"
#include "platform/testing.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

struct SeamScripted {
    int frame;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

struct SeamState {
    std::vector<SeamScripted> script;
    std::function<void(int)> presentHook;
    int mouseDx = 0;
    int mouseDy = 0;
    std::set<HWND> windows;
    HWND lastWindow = nullptr;
    bool noCounter = false;
    std::int64_t ticks = 0;
    std::uint32_t millisBase = 0;
    std::int64_t millisStartTicks = 0;
    double secondsPerFrame = 0.0;
    std::map<HookFault, int> calls;
    std::map<HookFault, std::set<int>> faults;
    std::vector<int> answers;
    std::size_t nextAnswer = 0;
    std::vector<SeamMessageBox> boxes;
    std::vector<SeamCall> log;
    int framesPresented = 0;
    bool keepFrames = false;
    bool copyFront = false;
    SeamImage lastFrame;
    std::function<HookFrame()> frontReader;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    int desktopBits = 32;
    float pixelScale = 0.0f; // 0: the host's
};

SeamState &Seam()
{
    static SeamState state;
    return state;
}

class SeamHooks final : public PlatformHooks {
  public:
    bool Counter(bool *available, std::int64_t *ticks, std::int64_t *perSecond) override
    {
        *available = !Seam().noCounter;
        *ticks = *available ? Seam().ticks : 0;
        *perSecond = *available ? 1000000 : 0;
        return true;
    }

    bool Milliseconds(std::uint32_t *milliseconds) override
    {
        const SeamState &s = Seam();
        *milliseconds =
            s.millisBase + static_cast<std::uint32_t>((s.ticks - s.millisStartTicks) / 1000);
        return true;
    }

    bool Fail(HookFault point) override
    {
        SeamState &s = Seam();
        int n = ++s.calls[point];
        auto it = s.faults.find(point);
        return it != s.faults.end() && it->second.count(n) > 0;
    }

    void Call(const char *name, std::initializer_list<double> args) override
    {
        Seam().log.push_back({name, std::vector<double>(args)});
    }

    void CallMatrix(const char *name, double kind, const float *sixteen) override
    {
        SeamCall call{name, {kind}};
        for (int i = 0; i < 16; ++i)
            call.args.push_back(sixteen[i]);
        Seam().log.push_back(std::move(call));
    }

    bool ScriptedMessage(HWND *window, UINT *message, WPARAM *wParam, LPARAM *lParam) override
    {
        SeamState &s = Seam();
        for (auto it = s.script.begin(); it != s.script.end(); ++it) {
            if (it->frame <= s.framesPresented) {
                *window = s.lastWindow;
                *message = it->message;
                *wParam = it->wParam;
                *lParam = it->lParam;
                s.script.erase(it);
                return true;
            }
        }
        return false;
    }

    bool MouseMotion(int *dx, int *dy) override
    {
        SeamState &s = Seam();
        if (s.mouseDx == 0 && s.mouseDy == 0)
            return false;
        *dx = s.mouseDx;
        *dy = s.mouseDy;
        s.mouseDx = s.mouseDy = 0;
        return true;
    }

    bool VirtualPointer() override { return true; }

    void WindowLife(HWND window, bool alive) override
    {
        SeamState &s = Seam();
        if (alive) {
            s.windows.insert(window);
            s.lastWindow = window;
        } else {
            s.windows.erase(window);
            if (s.lastWindow == window)
                s.lastWindow = s.windows.empty() ? nullptr : *s.windows.rbegin();
        }
    }

    bool MessageBoxAnswer(HWND owner, const char *text, const char *caption, UINT type,
                          const char *const *buttons, int buttonCount, int *answer) override
    {
        SeamState &s = Seam();
        *answer = (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
        if (s.nextAnswer < s.answers.size())
            *answer = s.answers[s.nextAnswer++];
        s.boxes.push_back({owner, text ? text : "", caption ? caption : "", type, *answer,
                           std::vector<std::string>(buttons, buttons + buttonCount)});
        return true;
    }

    bool DesktopMode(int *width, int *height, int *bitsPerPixel) override
    {
        *width = Seam().desktopWidth;
        *height = Seam().desktopHeight;
        *bitsPerPixel = Seam().desktopBits;
        return true;
    }

    bool PixelScale(float *scale) override
    {
        if (Seam().pixelScale <= 0.0f)
            return false;
        *scale = Seam().pixelScale;
        return true;
    }

    bool KeepsFrames() override { return Seam().keepFrames; }

    void Presented(HWND, const std::function<HookFrame()> &read) override
    {
        SeamState &s = Seam();
        if (s.keepFrames && read)
            s.lastFrame = read();
        ++s.framesPresented;
        if (s.secondsPerFrame != 0.0)
            SeamAdvanceClock(s.secondsPerFrame);
        if (s.presentHook)
            s.presentHook(s.framesPresented);
    }

    bool CopyFrontAtPresent() override { return Seam().copyFront; }

    void FrontBufferReader(const std::function<HookFrame()> &read) override
    {
        Seam().frontReader = read;
    }
};

SeamHooks g_seamHooks;

} // namespace

void SeamEnable()
{
    Seam() = SeamState();
    HooksInstall(&g_seamHooks);
}

void SeamPostAtFrame(int frame, UINT message, WPARAM wParam, LPARAM lParam)
{
    Seam().script.push_back({frame, message, wParam, lParam});
}

void SeamKeyDownAtFrame(int frame, int virtualKey)
{
    SeamPostAtFrame(frame, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 1);
}

void SeamKeyUpAtFrame(int frame, int virtualKey)
{
    SeamPostAtFrame(frame, WM_KEYUP, static_cast<WPARAM>(virtualKey), LPARAM(0xC0000001u));
}

void SeamOnPresent(std::function<void(int)> hook)
{
    Seam().presentHook = std::move(hook);
}

void SeamMoveMouse(int dx, int dy)
{
    Seam().mouseDx += dx;
    Seam().mouseDy += dy;
}

HWND SeamProgramWindow()
{
    return Seam().lastWindow;
}

void SeamSetNoPerformanceCounter(bool none)
{
    Seam().noCounter = none;
}

void SeamAdvanceClock(double seconds)
{
    Seam().ticks += static_cast<std::int64_t>(seconds * 1e6 + (seconds >= 0 ? 0.5 : -0.5));
}

void SeamSetSecondsPerFrame(double seconds)
{
    Seam().secondsPerFrame = seconds;
}

void SeamSetMilliseconds(std::uint32_t milliseconds)
{
    Seam().millisBase = milliseconds;
    Seam().millisStartTicks = Seam().ticks;
}

void SeamFailCall(HookFault point, int nth)
{
    Seam().faults[point].insert(nth);
}

int SeamCallCount(HookFault point)
{
    auto it = Seam().calls.find(point);
    return it == Seam().calls.end() ? 0 : it->second;
}

void SeamAnswerMessageBoxes(std::vector<int> answers)
{
    Seam().answers = std::move(answers);
    Seam().nextAnswer = 0;
}

const std::vector<SeamMessageBox> &SeamMessageBoxes()
{
    return Seam().boxes;
}

const std::vector<SeamCall> &SeamDeviceLog()
{
    return Seam().log;
}

void SeamClearDeviceLog()
{
    Seam().log.clear();
}

int SeamFramesPresented()
{
    return Seam().framesPresented;
}

void SeamKeepPresentedFrames(bool keep)
{
    Seam().keepFrames = keep;
}

const SeamImage &SeamLastPresentedFrame()
{
    return Seam().lastFrame;
}

void SeamCopyFrontBufferAtPresent(bool copy)
{
    Seam().copyFront = copy;
}

SeamImage SeamReadFrontBuffer()
{
    return Seam().frontReader ? Seam().frontReader() : SeamImage();
}

void SeamSetPixelScale(float scale)
{
    Seam().pixelScale = scale;
}

void SeamSetDesktopMode(int width, int height, int bitsPerPixel)
{
    Seam().desktopWidth = width;
    Seam().desktopHeight = height;
    Seam().desktopBits = bitsPerPixel;
}
