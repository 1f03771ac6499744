// SPDX-License-Identifier: MIT
// Window classes: registered per module instance, names compared without regard to case.
#include "platform/hooks/hooks_export.h"
#include "platform/report/report_export.h"
#include "win_internal.h"

#include <list>
#include <strings.h>

namespace {

std::list<WinClass> &Classes()
{
    static std::list<WinClass> classes;
    return classes;
}

ATOM g_nextAtom = 0xC000;

std::list<WinClass>::iterator FindIn(LPCSTR name, HINSTANCE instance)
{
    auto &classes = Classes();
    for (auto it = classes.begin(); it != classes.end(); ++it)
        if (it->m_instance == instance && strcasecmp(it->m_name.c_str(), name) == 0)
            return it;
    return classes.end();
}

} // namespace

WinClass *WinFindClass(LPCSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    if (IS_INTRESOURCE(name)) {
        for (WinClass &c : Classes())
            if (c.m_instance == instance && c.m_atom == reinterpret_cast<std::uintptr_t>(name))
                return &c;
        return nullptr;
    }
    auto it = FindIn(name, instance);
    return it == Classes().end() ? nullptr : &*it;
}

ATOM RegisterClassExA(const WNDCLASSEXA *wc)
{
    if (HookFail(HookFault::kRegisterClassExA))
        return 0;
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpfnWndProc || !wc->lpszClassName ||
        IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == '\0')
        return 0;
    if (wc->cbClsExtra != 0 || wc->cbWndExtra != 0) {
        ReportOnce("RegisterClassExA: extra class or window bytes are not supported");
        return 0;
    }
    if (wc->lpszMenuName) {
        ReportOnce("RegisterClassExA: menus are not supported");
        return 0;
    }
    if (FindIn(wc->lpszClassName, wc->hInstance) != Classes().end())
        return 0;
    ATOM atom = g_nextAtom++;
    Classes().push_back({wc->lpszClassName, wc->hInstance, wc->lpfnWndProc, wc->style, wc->hIcon,
                         wc->hIconSm, wc->hCursor, atom, 0});
    return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    if (HookFail(HookFault::kUnregisterClassA))
        return FALSE;
    if (!className || IS_INTRESOURCE(className))
        return FALSE;
    auto it = FindIn(className, instance);
    if (it == Classes().end() || it->m_windows > 0)
        return FALSE;
    Classes().erase(it);
    return TRUE;
}
