// SPDX-License-Identifier: MIT
// The null host's process entry: the system's WinMain with no window system and no input, for
// headless runs. Only the benchmark hook ends it (QUORVANE_BENCH_FRAMES=N: after N frames), or a
// signal, which ends the process as it would any other: the null host changes nothing that would
// need putting back.
#include "platform/bench/bench_export.h"
#include "platform/win32/win32_export.h"

namespace {
struct QvModule {
    int unused;
} g_module;
} // namespace

int main(int, char **)
{
    BenchInstall();
    int code = WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, const_cast<char *>(""),
                       SW_SHOWNORMAL);
    WinShutdown();
    return code;
}
