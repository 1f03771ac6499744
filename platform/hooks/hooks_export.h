// SPDX-License-Identifier: MIT
// Hooks: what tests and benchmarks see and steer from inside the platform (clocks, fault points,
// the device call log, scripted input, message-box answers, the desktop mode, presented frames
// and how the front buffer is kept, start-up steps). A normal run installs none; then each call
// below tests an empty list and does nothing else. The test seam (platform/seam/) and the benchmark
// hook (platform/bench/) install themselves; the platform's other parts only call the Hook*
// functions.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// A frame read back from the device, top row first, 4 bytes a pixel in the order R, G, B, A.
struct HookFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint32_t Pixel(int x, int y) const; // 0xRRGGBB
};

// The kind of object freed by the last Release, as the device call log gives it: ("Release",
// {kind}).
enum class HookObject { kDevice = 1, kDirect3D, kVertexBuffer, kTexture, kSurface, kFont };

// The operations a hook can make fail, each named after the call that fails.
enum class HookFault {
    kDirect3DCreate8,
    kRegisterClassExA,
    kCreateWindowExA,
    kGetAdapterDisplayMode,
    kCreateDeviceHardware, // CreateDevice with hardware vertex processing
    kCreateDeviceSoftware, // and with software vertex processing
    kCreateVertexBuffer,
    kLock,
    kD3DXCreateFont,
    kD3DXCreateTextureFromFileExA,
    kDestroyWindow,
    kUnregisterClassA,
    kGetDisplayMode,
    kCreateImageSurface,
    kGetFrontBuffer,
    kLockRect,
    kSetWindowPos,
};
// The call's name, as "CreateDevice.hardware" for the hardware try of CreateDevice.
const char *HookFaultName(HookFault point);

// Every method has a default that leaves the platform as it would be without the hook. A query
// is answered by the first installed hook that answers it (returns true); a note goes to all.
class PlatformHooks {
  public:
    // Clocks. Counter: true when the hook keeps the clock, *available false for no counter.
    virtual bool Counter(bool *available, std::int64_t *ticks, std::int64_t *perSecond);
    virtual bool Milliseconds(std::uint32_t *milliseconds);

    // True when this call of the operation is to fail.
    virtual bool Fail(HookFault point);

    // The device call log: numeric arguments, pointers as 0 or 1, a matrix as its kind and 16
    // floats.
    virtual void Call(const char *name, std::initializer_list<double> args);
    virtual void CallMatrix(const char *name, double kind, const float *sixteen);

    // Input: a scripted message whose time has come, and relative pointer motion.
    virtual bool ScriptedMessage(HWND *window, UINT *message, WPARAM *wParam, LPARAM *lParam);
    virtual bool MouseMotion(int *dx, int *dy);
    // True while the real pointer is to be left alone (the cursor is then always the virtual one).
    virtual bool VirtualPointer();
    virtual void WindowLife(HWND window, bool alive);
    // Answers a message box instead of the user; text and caption as the dialog takes them, and
    // the labels of its buttons in their order.
    virtual bool MessageBoxAnswer(HWND owner, const char *text, const char *caption, UINT type,
                                  const char *const *buttons, int buttonCount, int *answer);

    // The desktop the host reports; the real display mode is then never changed.
    virtual bool DesktopMode(int *width, int *height, int *bitsPerPixel);
    // The screen's pixels per window pixel that a device made now draws at, instead of the host's.
    virtual bool PixelScale(float *scale);

    // Frames. KeepsFrames: Presented will call read, so a device that must read the frame before
    // its swap does so only then.
    virtual bool KeepsFrames();
    virtual void Presented(HWND window, const std::function<HookFrame()> &read);
    // True to have a frame drawn into the window copied out of it at Present, never kept as its
    // record to draw again when the front buffer is read.
    virtual bool CopyFrontAtPresent();
    // The live device's front buffer, or no reader when it goes.
    virtual void FrontBufferReader(const std::function<HookFrame()> &read);

    // The end of a named start-up step ("device", "font", "texture" ...).
    virtual void Phase(const char *name);

  protected:
    ~PlatformHooks() = default;
};

// Installing a hook twice installs it once; a hook stays installed until the process ends.
void HooksInstall(PlatformHooks *hooks);

bool HookCounter(bool *available, std::int64_t *ticks, std::int64_t *perSecond);
bool HookMilliseconds(std::uint32_t *milliseconds);
bool HookFail(HookFault point);
void HookCall(const char *name, std::initializer_list<double> args);
void HookCallMatrix(const char *name, double kind, const float *sixteen);
bool HookScriptedMessage(HWND *window, UINT *message, WPARAM *wParam, LPARAM *lParam);
bool HookMouseMotion(int *dx, int *dy);
bool HookVirtualPointer();
void HookWindowLife(HWND window, bool alive);
bool HookMessageBoxAnswer(HWND owner, const char *text, const char *caption, UINT type,
                          const char *const *buttons, int buttonCount, int *answer);
bool HookDesktopMode(int *width, int *height, int *bitsPerPixel);
bool HookPixelScale(float *scale);
bool HookKeepsFrames();
void HookPresented(HWND window, const std::function<HookFrame()> &read);
bool HookCopyFrontAtPresent();
void HookFrontBufferReader(const std::function<HookFrame()> &read);
void HookPhase(const char *name);
