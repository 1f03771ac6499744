#include "seam_internal.h"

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
    bool on = false;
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
    std::map<std::string, int> calls;
    std::map<std::string, std::set<int>> faults;
    std::vector<int> answers;
    std::size_t nextAnswer = 0;
    std::vector<SeamMessageBox> boxes;
    std::vector<SeamCall> log;
    int framesPresented = 0;
    bool keepFrames = false;
    SeamImage lastFrame;
    std::function<SeamImage()> frontReader;
    int desktopWidth = 1024;
    int desktopHeight = 768;
    int desktopBits = 32;
};

SeamState &Seam()
{
    static SeamState state;
    return state;
}

} // namespace

std::uint32_t SeamImage::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const std::uint8_t *p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

void SeamEnable()
{
    Seam() = SeamState();
    Seam().on = true;
}

bool SeamEnabled()
{
    return Seam().on;
}
bool SeamOn()
{
    return Seam().on;
}

bool SeamKeepingFrames()
{
    return Seam().on && Seam().keepFrames;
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

void SeamNoteWindow(HWND window, bool alive)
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

bool SeamTakeScriptedMessage(UINT *message, WPARAM *wParam, LPARAM *lParam)
{
    SeamState &s = Seam();
    if (!s.on)
        return false;
    for (auto it = s.script.begin(); it != s.script.end(); ++it) {
        if (it->frame <= s.framesPresented) {
            *message = it->message;
            *wParam = it->wParam;
            *lParam = it->lParam;
            s.script.erase(it);
            return true;
        }
    }
    return false;
}

bool SeamTakeMouseMotion(int *dx, int *dy)
{
    SeamState &s = Seam();
    if (!s.on || (s.mouseDx == 0 && s.mouseDy == 0))
        return false;
    *dx = s.mouseDx;
    *dy = s.mouseDy;
    s.mouseDx = s.mouseDy = 0;
    return true;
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

bool SeamCounter(std::int64_t *ticks, std::int64_t *frequency)
{
    if (Seam().noCounter)
        return false;
    *ticks = Seam().ticks;
    *frequency = 1000000;
    return true;
}

std::uint32_t SeamMillis()
{
    const SeamState &s = Seam();
    return s.millisBase + static_cast<std::uint32_t>((s.ticks - s.millisStartTicks) / 1000);
}

void SeamFailCall(const char *point, int nth)
{
    Seam().faults[point].insert(nth);
}

int SeamCallCount(const char *point)
{
    auto it = Seam().calls.find(point);
    return it == Seam().calls.end() ? 0 : it->second;
}

bool SeamFault(const char *point)
{
    SeamState &s = Seam();
    if (!s.on)
        return false;
    int n = ++s.calls[point];
    auto it = s.faults.find(point);
    return it != s.faults.end() && it->second.count(n) > 0;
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

int SeamMessageBoxAnswer(HWND owner, const char *text, const char *caption, UINT type)
{
    SeamState &s = Seam();
    int answer = (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    if (s.nextAnswer < s.answers.size())
        answer = s.answers[s.nextAnswer++];
    s.boxes.push_back({owner, text ? text : "", caption ? caption : "", type, answer});
    return answer;
}

void SeamLog(const char *name, std::initializer_list<double> args)
{
    if (Seam().on)
        Seam().log.push_back({name, std::vector<double>(args)});
}

void SeamLogMatrix(const char *name, double kind, const float *sixteen)
{
    if (!Seam().on)
        return;
    SeamCall call{name, {kind}};
    for (int i = 0; i < 16; ++i)
        call.args.push_back(sixteen[i]);
    Seam().log.push_back(std::move(call));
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

SeamImage SeamReadFrontBuffer()
{
    return Seam().frontReader ? Seam().frontReader() : SeamImage();
}

void SeamSetFrontBufferReader(std::function<SeamImage()> read)
{
    Seam().frontReader = std::move(read);
}

void SeamNotePresent(const std::function<SeamImage()> &read)
{
    SeamState &s = Seam();
    if (!s.on)
        return;
    if (s.keepFrames && read)
        s.lastFrame = read();
    ++s.framesPresented;
    if (s.secondsPerFrame != 0.0)
        SeamAdvanceClock(s.secondsPerFrame);
    if (s.presentHook)
        s.presentHook(s.framesPresented);
}

void SeamSetDesktopMode(int width, int height, int bitsPerPixel)
{
    Seam().desktopWidth = width;
    Seam().desktopHeight = height;
    Seam().desktopBits = bitsPerPixel;
}

void SeamDesktop(int *width, int *height, int *bitsPerPixel)
{
    *width = Seam().desktopWidth;
    *height = Seam().desktopHeight;
    *bitsPerPixel = Seam().desktopBits;
}
