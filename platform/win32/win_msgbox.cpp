// SPDX-License-Identifier: MIT
// Message boxes: always on standard error, so a terminal user sees why the program ended; a real
// dialog where one can be shown; answered by a hook where one is installed.
#include "platform/hooks/hooks_export.h"
#include "platform/report/report_export.h"
#include "win_internal.h"

#include "platform/host/host_export.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Lines of a text broken at \r\n or \n.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n')
            lines.emplace_back();
        else
            lines.back() += text[i];
    }
    return lines;
}

int DefaultAnswer(UINT kind)
{
    return kind == MB_YESNO ? IDYES : IDOK;
}

// Where no dialog can be shown, a question is answered by its default: standard error says so,
// and why, so that the answer taken is never a silent one.
int AnswerUnasked(const char *title, UINT kind, const std::string &why)
{
    const int answer = DefaultAnswer(kind);
    if (kind != MB_OK) {
        std::fprintf(stderr, "%s: no dialog could be shown (%s); the answer taken is %s\n", title,
                     why.c_str(), answer == IDYES ? "Yes" : "OK");
        std::fflush(stderr);
    }
    return answer;
}

HostMessageIcon IconOf(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return HostMessageIcon::Error;
    case MB_ICONEXCLAMATION:
        return HostMessageIcon::Warning;
    default:
        return HostMessageIcon::Information;
    }
}

int ShowDialog(HWND owner, const std::vector<std::string> &lines, const char *caption, UINT type)
{
    std::vector<HostMessageButton> buttons;
    int closed = IDOK; // what closing the dialog without a button means, as Escape
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK", true, false}, {IDCANCEL, "Cancel", false, true}};
        closed = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = {{IDYES, "Yes", true, false}, {IDNO, "No", false, true}};
        closed = IDNO;
        break;
    default:
        buttons = {{IDOK, "OK", true, true}};
        break;
    }
    std::string message;
    for (std::size_t i = 0; i < lines.size(); ++i)
        message += (i ? "\n" : "") + lines[i];
    int answer = 0;
    if (!HostMessageBox(WinIsLive(owner) ? owner->m_host : nullptr, caption, message.c_str(),
                        IconOf(type), buttons.data(), static_cast<int>(buttons.size()), closed,
                        &answer))
        return AnswerUnasked(caption, type & MB_TYPEMASK, HostError());
    return answer;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    UINT kind = type & MB_TYPEMASK;
    if (kind != MB_OK && kind != MB_OKCANCEL && kind != MB_YESNO) {
        ReportOnce("MessageBoxA: only OK, OK/Cancel and Yes/No boxes are supported");
        return 0;
    }
    const char *title = caption ? caption : "";
    std::vector<std::string> lines = Lines(text ? text : "");
    for (const std::string &line : lines)
        std::fprintf(stderr, "%s: %s\n", title, line.c_str());
    std::fflush(stderr);

    int answer = 0;
    if (HookMessageBoxAnswer(owner, text, caption, type, &answer))
        return answer;
    if (!HostVideoAvailable())
        return AnswerUnasked(title, kind, HostVideoProblem());
    return ShowDialog(owner, lines, title, type);
}
