// SPDX-License-Identifier: MIT
// The desktop's process entry: hands control to the system's WinMain as the Windows loader
// would, with the host's signal handlers and the benchmark hook where the environment asks for it.
#include "platform/bench/bench_export.h"
#include "platform/host/host_export.h"
#include "platform/win32/win32_export.h"

namespace {
struct QvModule {
    int unused;
} g_module;
} // namespace

int main(int, char **)
{
    HostCatchSignals();
    BenchInstall();
    int code = WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, const_cast<char *>(""),
                       SW_SHOWNORMAL);
    WinShutdown();
    HostEndBySignal();
    return code;
}
