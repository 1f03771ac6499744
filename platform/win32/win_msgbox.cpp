// SPDX-License-Identifier: MIT
// Message boxes: always on standard error, so a terminal user sees why the program ended; a real
// dialog where one can be shown, its buttons labelled as the program asked; answered by a hook
// where one is installed.
#include "platform/hooks/hooks_export.h"
#include "platform/report/report_export.h"
#include "platform/win32/win32_export.h"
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

// English's unless the program gave its own.
struct Labels {
    std::string ok = "OK";
    std::string cancel = "Cancel";
    std::string yes = "Yes";
    std::string no = "No";
};

Labels g_labels;

// The buttons of a box's kind, and what closing it without a button means (as Escape).
struct Dialog {
    std::vector<HostMessageButton> buttons;
    int closed = IDOK;
};

Dialog DialogOf(UINT kind, const Labels &labels)
{
    switch (kind) {
    case MB_OKCANCEL:
        return {{{IDOK, labels.ok.c_str(), true, false},
                 {IDCANCEL, labels.cancel.c_str(), false, true}},
                IDCANCEL};
    case MB_YESNO:
        return {{{IDYES, labels.yes.c_str(), true, false}, {IDNO, labels.no.c_str(), false, true}},
                IDNO};
    default:
        return {{{IDOK, labels.ok.c_str(), true, true}}, IDOK};
    }
}

int ShowDialog(HWND owner, const std::vector<std::string> &lines, const std::string &title,
               UINT type, const Dialog &dialog)
{
    std::string message;
    for (std::size_t i = 0; i < lines.size(); ++i)
        message += (i ? "\n" : "") + lines[i];
    int answer = 0;
    if (!HostMessageBox(WinIsLive(owner) ? owner->m_host : nullptr, title.c_str(), message.c_str(),
                        IconOf(type), dialog.buttons.data(),
                        static_cast<int>(dialog.buttons.size()), dialog.closed, &answer))
        return AnswerUnasked(title.c_str(), type & MB_TYPEMASK, HostError());
    return answer;
}

// A label the program gave, as the dialog takes it; English's where it gave none.
void Take(LPCSTR given, const char *english, std::string *label)
{
    *label = given ? WinWellFormedText(given) : english;
}

} // namespace

void SetMessageBoxLabels(const MessageBoxLabels *labels)
{
    const MessageBoxLabels none{};
    const MessageBoxLabels &given = labels ? *labels : none;
    Take(given.ok, "OK", &g_labels.ok);
    Take(given.cancel, "Cancel", &g_labels.cancel);
    Take(given.yes, "Yes", &g_labels.yes);
    Take(given.no, "No", &g_labels.no);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    UINT kind = type & MB_TYPEMASK;
    if (kind != MB_OK && kind != MB_OKCANCEL && kind != MB_YESNO) {
        ReportOnce("MessageBoxA: only OK, OK/Cancel and Yes/No boxes are supported");
        return 0;
    }
    // The dialogs, the page and a terminal all take UTF-8: what is not is mended here once.
    const std::string title = WinWellFormedText(caption ? caption : "");
    const std::string body = WinWellFormedText(text ? text : "");
    std::vector<std::string> lines = Lines(body);
    for (const std::string &line : lines)
        std::fprintf(stderr, "%s: %s\n", title.c_str(), line.c_str());
    std::fflush(stderr);

    // The box keeps the labels it was shown with, whatever the program sets while it is open.
    const Labels labels = g_labels;
    const Dialog dialog = DialogOf(kind, labels);
    std::vector<const char *> shown;
    for (const HostMessageButton &button : dialog.buttons)
        shown.push_back(button.label);
    int answer = 0;
    if (HookMessageBoxAnswer(owner, body.c_str(), title.c_str(), type, shown.data(),
                             static_cast<int>(shown.size()), &answer))
        return answer;
    if (!HostVideoAvailable())
        return AnswerUnasked(title.c_str(), kind, HostVideoProblem());
    return ShowDialog(owner, lines, title, type, dialog);
}
