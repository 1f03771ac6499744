// SPDX-License-Identifier: MIT
// Frame counting and start-up tracing for the benchmarks; see bench_export.h.
#include "platform/bench/bench_export.h"

#include "platform/hooks/hooks_export.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

struct BenchState {
    long frameLimit = 0; // 0: not counting
    bool trace = false;
    double origin = 0; // wall-clock seconds the trace counts from; 0: its first line

    long presented = 0;
    std::chrono::steady_clock::time_point first;
    double lastPresentMs = 0;
    bool phaseSincePresent = false;
    HWND lastWindow = nullptr;
};

double BenchWallSeconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

BenchState BenchReadEnvironment()
{
    BenchState state;
    if (const char *frames = std::getenv("QUORVANE_BENCH_FRAMES")) {
        state.frameLimit = std::atol(frames);
        if (state.frameLimit < 1) {
            std::fprintf(stderr, "QUORVANE_BENCH_FRAMES=%s is not a frame count; ignored\n",
                         frames);
            state.frameLimit = 0;
        }
    }
    const char *trace = std::getenv("QUORVANE_BENCH_TRACE");
    state.trace = trace && std::strcmp(trace, "1") == 0;
    const char *origin = std::getenv("QUORVANE_BENCH_T0");
    state.origin = origin ? std::strtod(origin, nullptr) : 0;
    return state;
}

BenchState &BenchCurrent()
{
    static BenchState state = BenchReadEnvironment();
    return state;
}

double BenchTraceMs(BenchState &state)
{
    const double now = BenchWallSeconds();
    if (state.origin == 0)
        state.origin = now;
    return (now - state.origin) * 1e3;
}

void BenchPhase(const char *name)
{
    BenchState &state = BenchCurrent();
    if (!state.trace)
        return;
    std::fprintf(stderr, "bench phase %s %.3f\n", name, BenchTraceMs(state));
    state.phaseSincePresent = true;
}

void BenchNotePresent(HWND window)
{
    BenchState &state = BenchCurrent();
    if (state.frameLimit == 0 && !state.trace)
        return;
    ++state.presented;
    if (state.trace) {
        double ms = BenchTraceMs(state);
        if (state.presented == 1 || state.phaseSincePresent || window != state.lastWindow)
            std::fprintf(stderr, "bench present %.3f frame %ld gap %.3f\n", ms, state.presented,
                         state.presented == 1 ? 0.0 : ms - state.lastPresentMs);
        state.lastPresentMs = ms;
        state.phaseSincePresent = false;
        state.lastWindow = window;
    }
    if (state.frameLimit == 0 || (state.presented != 1 && state.presented != state.frameLimit))
        return;
    auto now = std::chrono::steady_clock::now();
    if (state.presented == 1)
        state.first = now;
    if (state.presented != state.frameLimit)
        return;
    double seconds = std::chrono::duration<double>(now - state.first).count();
    std::fprintf(stderr, "frames %ld seconds %.6f fps %.2f\n", state.presented, seconds,
                 state.presented > 1 && seconds > 0 ? (state.presented - 1) / seconds : 0.0);
    PostMessageA(window, WM_CLOSE, 0, 0);
}

class BenchHooks final : public PlatformHooks {
  public:
    void Phase(const char *name) override { BenchPhase(name); }
    void Presented(HWND window, const std::function<HookFrame()> &) override
    {
        BenchNotePresent(window);
    }
};

BenchHooks g_benchHooks;

} // namespace

void BenchInstall()
{
    const BenchState &state = BenchCurrent();
    if (state.frameLimit != 0 || state.trace)
        HooksInstall(&g_benchHooks);
}
