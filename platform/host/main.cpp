// The process entry: hands control to the system's WinMain as the Windows loader would.
#include "host.h"

namespace {
struct QvModule {
    int unused;
} g_module;
} // namespace

int main(int, char **)
{
    int code = WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr, const_cast<char *>(""),
                       SW_SHOWNORMAL);
    HostShutdown();
    return code;
}
