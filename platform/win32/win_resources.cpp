// SPDX-License-Identifier: MIT
// The module's resources (only icon 101, the program's planet) and the stock icons and cursor.
#include "platform/report/report_export.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

namespace {

constexpr std::uintptr_t kProgramIcon = 101;
constexpr std::uintptr_t kFirstStockIcon = 32512; // IDI_APPLICATION
constexpr std::uintptr_t kLastStockIcon = 32518;
constexpr std::uintptr_t kArrow = 32512; // IDC_ARROW
constexpr int kLargeIcon = 32;
constexpr int kSmallIcon = 16;

WinIcon &ProgramIcon()
{
    static WinIcon icon{WinDrawPlanet(kLargeIcon), WinDrawPlanet(kSmallIcon)};
    return icon;
}

} // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (!IS_INTRESOURCE(name)) {
        ReportOnce("LoadIconA: icons are known by number only");
        return nullptr;
    }
    std::uintptr_t id = reinterpret_cast<std::uintptr_t>(name);
    if (instance)
        return id == kProgramIcon ? &ProgramIcon() : nullptr;
    if (id < kFirstStockIcon || id > kLastStockIcon)
        return nullptr;
    static WinIcon stock[kLastStockIcon - kFirstStockIcon + 1];
    return &stock[id - kFirstStockIcon];
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (instance)
        return nullptr; // the module holds no cursors
    if (name != MAKEINTRESOURCEA(kArrow)) {
        ReportOnce("LoadCursorA: only the arrow cursor is supported");
        return nullptr;
    }
    static WinCursor arrow{int(kArrow)};
    return &arrow;
}

void WinApplyIcon(HostWindow *window, HICON icon)
{
    if (icon && !icon->m_large.empty())
        HostSetWindowIcon(window, icon->m_large.data(), kLargeIcon);
}
