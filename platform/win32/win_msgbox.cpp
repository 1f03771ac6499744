// Message boxes: always on standard error, so a terminal user sees why the program ended; a real
// dialog where one can be shown; answered by the test seam while it is on.
#include "host.h"
#include "seam_internal.h"
#include "win_internal.h"

#include <SDL.h>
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

Uint32 IconFlag(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONEXCLAMATION:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

int ShowDialog(HWND owner, const std::vector<std::string> &lines, const char *caption, UINT type)
{
    const Uint32 both =
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    std::vector<SDL_MessageBoxButtonData> buttons;
    int closed = IDOK; // what closing the dialog without a button means, as Escape
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"}};
        closed = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = {{SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
                   {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"}};
        closed = IDNO;
        break;
    default:
        buttons = {{both, IDOK, "OK"}};
        break;
    }
    std::string message;
    for (std::size_t i = 0; i < lines.size(); ++i)
        message += (i ? "\n" : "") + lines[i];
    SDL_MessageBoxData data{};
    data.flags = IconFlag(type) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = HostSdlWindow(owner);
    data.title = caption;
    data.message = message.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return DefaultAnswer(type & MB_TYPEMASK);
    return pressed < 0 ? closed : pressed;
}

} // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    UINT kind = type & MB_TYPEMASK;
    if (kind != MB_OK && kind != MB_OKCANCEL && kind != MB_YESNO) {
        WinReportOnce("MessageBoxA: only OK, OK/Cancel and Yes/No boxes are supported");
        return 0;
    }
    const char *title = caption ? caption : "";
    std::vector<std::string> lines = Lines(text ? text : "");
    for (const std::string &line : lines)
        std::fprintf(stderr, "%s: %s\n", title, line.c_str());
    std::fflush(stderr);

    if (SeamOn())
        return SeamMessageBoxAnswer(owner, text, caption, type);
    if (!HostVideoAvailable())
        return DefaultAnswer(kind);
    return ShowDialog(owner, lines, title, type);
}
