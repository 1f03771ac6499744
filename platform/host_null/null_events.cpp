// SPDX-License-Identifier: MIT
// The null host's events, keys and clocks (see null_video.cpp for what the host is). Nothing
// comes from outside: the events are those the host's own calls cause (a new size, minimised,
// restored, the keyboard's focus), and a test steers the program through the test seam.
//
// HostNextEvent         the next event, in the window part's terms, or false for none. A key
//                       down when its window loses the keyboard comes up first.
// HostReleaseHeldKeys   the key-ups of the keys held in a window about to go. Here: no key is
//                       ever down.
// HostKeyModifiers      Shift and Caps Lock. Here: neither.
// HostMilliseconds, HostPerformanceCounter, HostPerformanceFrequency: a monotonic clock. Here:
//                       CLOCK_MONOTONIC in nanoseconds, milliseconds from the first reading.
// HostCatchSignals, HostEndingSignal, HostEndBySignal: the desktop's alone; no other host
//                       defines them.
#include "null_internal.h"

#include <ctime>
#include <deque>

namespace {

std::deque<HostEvent> g_events;
HostWindow *g_focused = nullptr;

std::uint64_t Nanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000u +
           static_cast<std::uint64_t>(now.tv_nsec);
}

} // namespace

void NullPost(HostEventKind kind, HostWindow *window)
{
    HostEvent event{};
    event.kind = kind;
    event.window = window;
    event.windowless = window == nullptr;
    g_events.push_back(event);
}

void NullForgetWindow(HostWindow *window)
{
    for (auto it = g_events.begin(); it != g_events.end();)
        it = it->window == window ? g_events.erase(it) : it + 1;
    if (g_focused == window)
        g_focused = nullptr;
}

HostWindow *NullFocused()
{
    return g_focused;
}

void NullSetFocus(HostWindow *window)
{
    if (window == g_focused)
        return;
    if (g_focused)
        NullPost(HostEventKind::FocusLost, g_focused);
    g_focused = window;
    if (window)
        NullPost(HostEventKind::FocusGained, window);
}

bool HostNextEvent(HostEvent *event)
{
    if (g_events.empty())
        return false;
    *event = g_events.front();
    g_events.pop_front();
    return true;
}

int HostReleaseHeldKeys(HostWindow *, HostEvent *, int)
{
    return 0;
}

void HostKeyModifiers(bool *shift, bool *capsLock)
{
    if (shift)
        *shift = false;
    if (capsLock)
        *capsLock = false;
}

std::uint64_t HostMilliseconds()
{
    static const std::uint64_t start = Nanoseconds();
    return (Nanoseconds() - start) / 1000000u;
}

std::uint64_t HostPerformanceCounter()
{
    return Nanoseconds();
}

std::uint64_t HostPerformanceFrequency()
{
    return 1000000000u;
}
