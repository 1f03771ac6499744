// SPDX-License-Identifier: MIT
// What the desktop's host and the page's host share of SDL: its events in the window part's
// terms, the key map, the keys held down and the clocks. Only the two hosts include this.
//
// Does: translate an SDL event into a HostEvent (keys by virtual-key code, mouse buttons and
// motion, the window events the window part hears of, quit); follow which keys are held in which
// window, so that a window that loses the keyboard or goes hears their release first; the
// host_export.h clocks, HostKeyModifiers and HostReleaseHeldKeys.
// Does NOT: poll SDL (each host polls its own way), keep windows, or know what a host window
// holds: a host hands in the lookup of its windows by SDL window id.
#pragma once

#include "platform/host/host_export.h"

#include <SDL.h>

#include <cstdint>

// The host's window for an SDL window id, or none for a window not ours.
using HostWindowLookup = HostWindow *(*)(std::uint32_t id);

// An SDL event in the window part's terms; false for one the window part does not hear of.
bool HostTranslateEvent(const SDL_Event &e, HostWindowLookup windowWithId, HostEvent *event);

// The virtual-key code for an SDL key (keycode first, the US-layout scancode where the layout's
// keycode has none), or 0.
int HostVirtualKey(int keycode, int scancode);

// Held keys. HostNoteKey: whether a key event goes on to the window part (a repeat of a key that
// has counted as released does not). HostQueueReleases: key-ups for the window's held keys,
// handed out before any further SDL event. HostForgetWindowEvents: a window goes away; nothing
// queued may name it after that.
bool HostNoteKey(int scancode, const HostEvent &event);
void HostQueueReleases(HostWindow *window);
void HostQueueEvent(const HostEvent &event);
bool HostTakeQueued(HostEvent *event);
void HostForgetWindowEvents(HostWindow *window);
// On Wayland, keys still down as their window goes: SDL goes on repeating them, and after its
// reset of the keyboard a repeat looks like a new press in the next window. Their key-downs are
// dropped until a window of ours sees them released.
void HostCutKeys();
// Quits SDL and forgets what was known of its keyboard and mouse: the keys held, counted as
// released or cut, and the pointer's last report and relative mode, whose clock and window ids
// start again with the next SDL_Init. HostForgetKeys is its part for the keys.
void HostSdlQuit();
void HostForgetKeys();

// Relative mouse motion is asked for from now on, or no more.
void HostNoteRelativeMouse(bool relative);
