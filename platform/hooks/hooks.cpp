// SPDX-License-Identifier: MIT
#include "platform/hooks/hooks_export.h"

#include <algorithm>

namespace {

// Installed only once the program runs (SeamEnable, BenchInstall), never during static start-up,
// so a plain global serves; the calls then test it without a guard.
std::vector<PlatformHooks *> g_installed;

std::vector<PlatformHooks *> &Installed()
{
    return g_installed;
}

// The first hook's answer to a query.
template <typename Ask> bool FirstAnswer(Ask ask)
{
    for (PlatformHooks *hooks : Installed())
        if (ask(*hooks))
            return true;
    return false;
}

template <typename Tell> void TellAll(Tell tell)
{
    for (PlatformHooks *hooks : Installed())
        tell(*hooks);
}

} // namespace

const char *HookFaultName(HookFault point)
{
    switch (point) {
    case HookFault::kDirect3DCreate8:
        return "Direct3DCreate8";
    case HookFault::kRegisterClassExA:
        return "RegisterClassExA";
    case HookFault::kCreateWindowExA:
        return "CreateWindowExA";
    case HookFault::kGetAdapterDisplayMode:
        return "GetAdapterDisplayMode";
    case HookFault::kCreateDeviceHardware:
        return "CreateDevice.hardware";
    case HookFault::kCreateDeviceSoftware:
        return "CreateDevice.software";
    case HookFault::kCreateVertexBuffer:
        return "CreateVertexBuffer";
    case HookFault::kLock:
        return "Lock";
    case HookFault::kD3DXCreateFont:
        return "D3DXCreateFont";
    case HookFault::kD3DXCreateTextureFromFileExA:
        return "D3DXCreateTextureFromFileExA";
    case HookFault::kDestroyWindow:
        return "DestroyWindow";
    case HookFault::kUnregisterClassA:
        return "UnregisterClassA";
    case HookFault::kGetDisplayMode:
        return "GetDisplayMode";
    case HookFault::kCreateImageSurface:
        return "CreateImageSurface";
    case HookFault::kGetFrontBuffer:
        return "GetFrontBuffer";
    case HookFault::kLockRect:
        return "LockRect";
    case HookFault::kSetWindowPos:
        return "SetWindowPos";
    }
    return "?";
}

std::uint32_t HookFrame::Pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const std::uint8_t *p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return (std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2];
}

bool PlatformHooks::Counter(bool *, std::int64_t *, std::int64_t *)
{
    return false;
}
bool PlatformHooks::Milliseconds(std::uint32_t *)
{
    return false;
}
bool PlatformHooks::Fail(HookFault)
{
    return false;
}
void PlatformHooks::Call(const char *, std::initializer_list<double>) {}
void PlatformHooks::CallMatrix(const char *, double, const float *) {}
bool PlatformHooks::ScriptedMessage(HWND *, UINT *, WPARAM *, LPARAM *)
{
    return false;
}
bool PlatformHooks::MouseMotion(int *, int *)
{
    return false;
}
bool PlatformHooks::VirtualPointer()
{
    return false;
}
void PlatformHooks::WindowLife(HWND, bool) {}
bool PlatformHooks::MessageBoxAnswer(HWND, const char *, const char *, UINT, const char *const *,
                                     int, int *)
{
    return false;
}
bool PlatformHooks::DesktopMode(int *, int *, int *)
{
    return false;
}
bool PlatformHooks::PixelScale(float *)
{
    return false;
}
bool PlatformHooks::KeepsFrames()
{
    return false;
}
void PlatformHooks::Presented(HWND, const std::function<HookFrame()> &) {}
bool PlatformHooks::CopyFrontAtPresent()
{
    return false;
}
void PlatformHooks::FrontBufferReader(const std::function<HookFrame()> &) {}
void PlatformHooks::Phase(const char *) {}

void HooksInstall(PlatformHooks *hooks)
{
    auto &installed = Installed();
    if (hooks && std::find(installed.begin(), installed.end(), hooks) == installed.end())
        installed.push_back(hooks);
}

bool HookCounter(bool *available, std::int64_t *ticks, std::int64_t *perSecond)
{
    return FirstAnswer([&](PlatformHooks &h) { return h.Counter(available, ticks, perSecond); });
}

bool HookMilliseconds(std::uint32_t *milliseconds)
{
    return FirstAnswer([&](PlatformHooks &h) { return h.Milliseconds(milliseconds); });
}

bool HookFail(HookFault point)
{
    return FirstAnswer([&](PlatformHooks &h) { return h.Fail(point); });
}

void HookCall(const char *name, std::initializer_list<double> args)
{
    TellAll([&](PlatformHooks &h) { h.Call(name, args); });
}

void HookCallMatrix(const char *name, double kind, const float *sixteen)
{
    TellAll([&](PlatformHooks &h) { h.CallMatrix(name, kind, sixteen); });
}

bool HookScriptedMessage(HWND *window, UINT *message, WPARAM *wParam, LPARAM *lParam)
{
    return FirstAnswer(
        [&](PlatformHooks &h) { return h.ScriptedMessage(window, message, wParam, lParam); });
}

bool HookMouseMotion(int *dx, int *dy)
{
    return FirstAnswer([&](PlatformHooks &h) { return h.MouseMotion(dx, dy); });
}

bool HookVirtualPointer()
{
    return FirstAnswer([](PlatformHooks &h) { return h.VirtualPointer(); });
}

void HookWindowLife(HWND window, bool alive)
{
    TellAll([&](PlatformHooks &h) { h.WindowLife(window, alive); });
}

bool HookMessageBoxAnswer(HWND owner, const char *text, const char *caption, UINT type,
                          const char *const *buttons, int buttonCount, int *answer)
{
    return FirstAnswer([&](PlatformHooks &h) {
        return h.MessageBoxAnswer(owner, text, caption, type, buttons, buttonCount, answer);
    });
}

bool HookDesktopMode(int *width, int *height, int *bitsPerPixel)
{
    return FirstAnswer(
        [&](PlatformHooks &h) { return h.DesktopMode(width, height, bitsPerPixel); });
}

bool HookPixelScale(float *scale)
{
    return FirstAnswer([&](PlatformHooks &h) { return h.PixelScale(scale); });
}

bool HookKeepsFrames()
{
    return FirstAnswer([](PlatformHooks &h) { return h.KeepsFrames(); });
}

void HookPresented(HWND window, const std::function<HookFrame()> &read)
{
    TellAll([&](PlatformHooks &h) { h.Presented(window, read); });
}

bool HookCopyFrontAtPresent()
{
    return FirstAnswer([](PlatformHooks &h) { return h.CopyFrontAtPresent(); });
}

void HookFrontBufferReader(const std::function<HookFrame()> &read)
{
    TellAll([&](PlatformHooks &h) { h.FrontBufferReader(read); });
}

void HookPhase(const char *name)
{
    TellAll([&](PlatformHooks &h) { h.Phase(name); });
}
