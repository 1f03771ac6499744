// What the platform's parts use of the test seam. Every call is cheap and does nothing while the
// seam is off.
#pragma once

#include "testing.h"

#include <cstdint>
#include <functional>
#include <initializer_list>

bool SeamOn();

// True when this call of the named operation is to fail; counts the call.
bool SeamFault(const char *point);

void SeamLog(const char *name, std::initializer_list<double> args);
void SeamLogMatrix(const char *name, double kind, const float *sixteen);

// Scripted input: the next message whose frame has come, for the program's window.
bool SeamTakeScriptedMessage(UINT *message, WPARAM *wParam, LPARAM *lParam);
bool SeamTakeMouseMotion(int *dx, int *dy);
void SeamNoteWindow(HWND window, bool alive);

// Clock
bool SeamCounter(std::int64_t *ticks, std::int64_t *frequency); // false: no counter
std::uint32_t SeamMillis();

// Message boxes: records the box and returns the answer.
int SeamMessageBoxAnswer(HWND owner, const char *text, const char *caption, UINT type);

void SeamDesktop(int *width, int *height, int *bitsPerPixel);

// Whether SeamNotePresent will read the presented frame: a device that must read it before the
// swap does so only then.
bool SeamKeepingFrames();
// Frames: the device calls this after each Present; `read` gives the presented frame when wanted.
void SeamNotePresent(const std::function<SeamImage()> &read);
void SeamSetFrontBufferReader(std::function<SeamImage()> read);
