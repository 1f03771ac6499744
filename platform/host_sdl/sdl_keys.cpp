// SPDX-License-Identifier: MIT
// Keys that went down in a window and have not come up. A key counts as released when its window
// loses the keyboard or goes away: its real release then reaches another window or none at all,
// and a repeat of it must reach nothing, or a tapped F4 would rebuild the display for ever.
#include "platform/host_sdl/host_sdl.h"

#include <algorithm>
#include <deque>
#include <vector>

namespace {

struct HeldKey {
    int m_scancode;
    int m_virtualKey;
    bool m_alt;
    HostWindow *m_window;
};

std::vector<HeldKey> g_held;
std::deque<HostEvent> g_pending;
// Keys that SDL goes on repeating for a window that is gone (see HostCutKeys).
std::vector<int> g_cut;
// Keys counted as released because their window lost the keyboard or went away, until their real
// release: SDL's own repeat of one may come for no window, and then not marked as a repeat.
std::vector<int> g_released;

void NoteReleased(const HeldKey &key)
{
    if (std::find(g_released.begin(), g_released.end(), key.m_scancode) == g_released.end())
        g_released.push_back(key.m_scancode);
}

HostEvent Release(const HeldKey &key)
{
    HostEvent event{};
    event.kind = HostEventKind::Key;
    event.window = key.m_window;
    event.virtualKey = key.m_virtualKey;
    event.alt = key.m_alt;
    return event;
}

void Forget(HostWindow *window)
{
    g_held.erase(std::remove_if(g_held.begin(), g_held.end(),
                                [&](const HeldKey &key) { return key.m_window == window; }),
                 g_held.end());
}

} // namespace

bool HostNoteKey(int scancode, const HostEvent &event)
{
    auto held = std::find_if(g_held.begin(), g_held.end(), [&](const HeldKey &key) {
        return key.m_scancode == scancode && key.m_window == event.window;
    });
    const auto cut = std::find(g_cut.begin(), g_cut.end(), scancode);
    const auto released = std::find(g_released.begin(), g_released.end(), scancode);
    if (!event.down) {
        if (cut != g_cut.end() && event.window)
            g_cut.erase(cut);
        if (released != g_released.end())
            g_released.erase(released);
        g_held.erase(std::remove_if(g_held.begin(), g_held.end(),
                                    [&](const HeldKey &key) { return key.m_scancode == scancode; }),
                     g_held.end());
        return true;
    }
    if (held != g_held.end())
        return true;
    if (cut != g_cut.end())
        return false;
    // A repeat of a press that has counted as released is SDL's own repeat of a key whose window
    // is gone, and so is a key-down for no window of a key counted as released. Any other key-down
    // for no window is a real press that came before SDL took note of the window's focus (X11),
    // and goes to the window with the focus.
    if (event.repeat)
        return false;
    if (!event.window)
        return released == g_released.end();
    g_held.push_back({scancode, event.virtualKey, event.alt, event.window});
    return true;
}

void HostQueueReleases(HostWindow *window)
{
    for (const HeldKey &key : g_held)
        if (key.m_window == window) {
            g_pending.push_back(Release(key));
            NoteReleased(key);
        }
    Forget(window);
}

void HostQueueEvent(const HostEvent &event)
{
    g_pending.push_back(event);
}

bool HostTakeQueued(HostEvent *event)
{
    if (g_pending.empty())
        return false;
    *event = g_pending.front();
    g_pending.pop_front();
    return true;
}

void HostForgetWindowEvents(HostWindow *window)
{
    Forget(window);
    g_pending.erase(std::remove_if(g_pending.begin(), g_pending.end(),
                                   [&](const HostEvent &e) { return e.window == window; }),
                    g_pending.end());
}

int HostReleaseHeldKeys(HostWindow *window, HostEvent *events, int capacity)
{
    int count = 0;
    for (const HeldKey &key : g_held)
        if (key.m_window == window && count < capacity) {
            events[count++] = Release(key);
            NoteReleased(key);
        }
    Forget(window);
    return count;
}

void HostForgetKeys()
{
    g_held.clear();
    g_pending.clear();
    g_cut.clear();
    g_released.clear();
}

void HostCutKeys()
{
    int count = 0;
    const Uint8 *state = SDL_GetKeyboardState(&count);
    for (int code = 0; code < count; ++code)
        if (state[code] && std::find(g_cut.begin(), g_cut.end(), code) == g_cut.end())
            g_cut.push_back(code);
}
