// SPDX-License-Identifier: MIT
// The test seam: lets a test run the whole program in-process and headless, through the real
// window procedure, device and frame. Inert until SeamEnable(), which installs it as the
// platform's hooks (platform/hooks/hooks_export.h); the shipped program never calls it, and only
// the tests and platform/seam/ include this header.
//
// Supports: scripted messages delivered when a number of frames have been presented; a hook after
// every Present; relative pointer motion; a virtual performance counter and millisecond clock
// (or no counter at all); failing the n-th call of a named platform operation; capturing and
// answering message boxes; a log of device calls with their arguments; the presented frames read
// back as pixels; the desktop display mode the host reports.
// Does NOT support: real time, several programs in one process at once.
#pragma once

#include "platform/hooks/hooks_export.h"
#include "platform/win32.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SeamMessageBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
    int answer;
    std::vector<std::string> buttons; // the labels the dialog would show, in their order
};

struct SeamCall {
    std::string name;
    std::vector<double> args;
    // The last Release of an object of that kind.
    bool Releases(HookObject kind) const
    {
        return name == "Release" && !args.empty() && args[0] == static_cast<double>(kind);
    }
};

// A frame read back from the device, top row first, 4 bytes a pixel in the order R, G, B, A.
using SeamImage = HookFrame;

// Turns the seam on and forgets every script, fault, answer and log of an earlier use. The clock
// becomes virtual: the counter runs at 1,000,000 ticks a second from 0, the millisecond clock
// from 0, and neither moves unless a test moves it.
void SeamEnable();

// Input
void SeamPostAtFrame(int frame, UINT message, WPARAM wParam, LPARAM lParam);
void SeamKeyDownAtFrame(int frame, int virtualKey);
void SeamKeyUpAtFrame(int frame, int virtualKey);
void SeamOnPresent(std::function<void(int framesPresented)> hook);
void SeamMoveMouse(int dx, int dy);
HWND SeamProgramWindow(); // the live window of the class the program registered, or none

// Clock
void SeamSetNoPerformanceCounter(bool none);
void SeamAdvanceClock(double seconds);
void SeamSetSecondsPerFrame(double seconds); // the clock moves by this at every Present
void SeamSetMilliseconds(std::uint32_t milliseconds);

// Faults: the n-th call (1-based) of the point fails (the points: HookFault in
// platform/hooks/hooks_export.h); the count is of the point's calls since SeamEnable.
void SeamFailCall(HookFault point, int nth = 1);
int SeamCallCount(HookFault point);

// Message boxes: answered from this list in order, then IDOK (IDYES for a yes/no box).
void SeamAnswerMessageBoxes(std::vector<int> answers);
const std::vector<SeamMessageBox> &SeamMessageBoxes();

// Device calls, in order, with numeric arguments (pointers as 0 or 1, matrices as 16 floats).
const std::vector<SeamCall> &SeamDeviceLog();
void SeamClearDeviceLog();

// Frames
int SeamFramesPresented();
void SeamKeepPresentedFrames(bool keep);   // read every presented frame back (slow); default off
const SeamImage &SeamLastPresentedFrame(); // empty unless kept
SeamImage SeamReadFrontBuffer();           // the frame presented last, at the back buffer's size
// A frame drawn into the window is copied out of it at every Present instead of kept as its record
// (and drawn again when the front buffer is read); default off.
void SeamCopyFrontBufferAtPresent(bool copy);

// The desktop mode the host reports while the seam is on (default 1024 x 768, 32 bits).
void SeamSetDesktopMode(int width, int height, int bitsPerPixel);
// The screen's pixels per window pixel for the devices made from now on, as a high-DPI screen
// has them (2: a Wayland output at scale 2, a page at devicePixelRatio 2); 0 (the default) leaves
// it to the host, which has 1 on the offscreen driver.
void SeamSetPixelScale(float scale);
