// SPDX-License-Identifier: MIT
// The thread's message queue: posted messages in order, refilled from the host's events and the
// test script only when empty, and WM_QUIT once nothing posted is left. A program reads its key
// table when the queue is empty, so a key's press and release handed out in one go would leave no
// trace there: a key-up whose key-down went out since the queue last reported empty waits, with
// everything behind it, until the queue has reported empty once.
#include "platform/hooks/hooks_export.h"
#include "platform/report/report_export.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

#include <algorithm>
#include <bitset>
#include <deque>

namespace {

std::deque<MSG> g_posted;
bool g_quitPending = false;
int g_quitCode = 0;
std::bitset<256> g_pressedSinceEmpty;

bool ReleaseTooSoon(const MSG &m)
{
    return m.message == WM_KEYUP && m.wParam < g_pressedSinceEmpty.size() &&
           g_pressedSinceEmpty.test(m.wParam);
}

void Refill()
{
    WinPumpEvents();
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    while (HookScriptedMessage(&window, &message, &wParam, &lParam))
        WinPost(window, message, wParam, lParam);
}

MSG Make(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return {window, message, wParam, lParam, timeGetTime(), WinCursorLast()};
}

char PrintableChar(WPARAM key)
{
    bool shifted = false;
    bool capitals = false;
    HostKeyModifiers(&shifted, &capitals);
    if (key >= 'A' && key <= 'Z')
        return static_cast<char>(shifted != capitals ? key : key - 'A' + 'a');
    if ((key >= '0' && key <= '9') || key == VK_SPACE)
        return static_cast<char>(key);
    return 0;
}

} // namespace

void WinPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_posted.push_back(Make(window, message, wParam, lParam));
}

void WinDropMessagesFor(HWND window)
{
    g_posted.erase(std::remove_if(g_posted.begin(), g_posted.end(),
                                  [window](const MSG &m) { return m.hwnd == window; }),
                   g_posted.end());
}

BOOL PeekMessageA(MSG *msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg)
{
    if (!msg)
        return FALSE;
    if (window || filterMin || filterMax || (removeMsg & ~UINT(PM_REMOVE))) {
        ReportOnce("PeekMessageA: message filters and options are not supported");
        return FALSE;
    }
    WinScreenSaverTick();
    if (g_posted.empty())
        Refill();
    if (!g_posted.empty() && !ReleaseTooSoon(g_posted.front())) {
        *msg = g_posted.front();
        if (removeMsg & PM_REMOVE) {
            g_posted.pop_front();
            if (msg->message == WM_KEYDOWN && msg->wParam < g_pressedSinceEmpty.size())
                g_pressedSinceEmpty.set(msg->wParam);
        }
        return TRUE;
    }
    if (!g_posted.empty()) {
        g_pressedSinceEmpty.reset();
        return FALSE;
    }
    if (g_quitPending) {
        *msg = Make(nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0);
        if (removeMsg & PM_REMOVE)
            g_quitPending = false;
        return TRUE;
    }
    g_pressedSinceEmpty.reset();
    return FALSE;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !WinIsLive(window))
        return FALSE;
    WinPost(window, message, wParam, lParam);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    g_quitPending = true;
    g_quitCode = exitCode;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!WinIsLive(window))
        return 0;
    return window->m_class->m_proc(window, message, wParam, lParam);
}

LRESULT DispatchMessageA(const MSG *msg)
{
    if (!msg || !WinIsLive(msg->hwnd))
        return 0;
    return msg->hwnd->m_class->m_proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG *msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    char c = PrintableChar(msg->wParam);
    if (c)
        g_posted.push_front(Make(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR,
                                 static_cast<WPARAM>(static_cast<unsigned char>(c)), msg->lParam));
    return TRUE;
}
