// Message boxes as the browser's dialogs, the cursor and pointer lock, and the program's files
// offered as downloads (the clocks are
// platform/host_sdl/sdl_clock.cpp's).
#include "web_internal.h"

#include <emscripten.h>

namespace {

// alert() for a box with one button; confirm() for two, OK being the first.
EM_JS(int, WebDialog, (const char *title, const char *text, int question), {
    var message = UTF8ToString(title) + String.fromCharCode(10, 10) + UTF8ToString(text);
    if (!question) {
        alert(message);
        return 1;
    }
    return confirm(message) ? 1 : 0;
});

// BMP files in the working folder that are not offered yet, each once: the program picks the
// next free name from the same folder, so names run on through the page's session.
EM_JS(void, WebOfferFiles, (), {
    var offered = Module.qvOffered || (Module.qvOffered = {});
    var names = FS.readdir(FS.cwd());
    for (var i = 0; i < names.length; ++i) {
        var name = names[i];
        if (name.toLowerCase().slice(-4) != '.bmp' || offered[name])
            continue;
        offered[name] = true;
        var bytes = FS.readFile(name);
        var url = URL.createObjectURL(new Blob([bytes], {
            type:
                'image/bmp'
        }));
        var link = document.createElement('a');
        link.href = url;
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(
            function(address) { URL.revokeObjectURL(address); }, 60000, url);
        if (Module.qvSaved)
            Module.qvSaved(name, bytes.length);
    }
});

} // namespace

void WebOfferNewFiles()
{
    WebOfferFiles();
}

bool HostMessageBox(HostWindow *, const char *title, const char *text, HostMessageIcon,
                    const HostMessageButton *buttons, int count, int closedAnswer, int *answer)
{
    if (count < 1)
        return false;
    if (count == 1) {
        WebDialog(title, text, 0);
        *answer = buttons[0].id;
        return true;
    }
    *answer = WebDialog(title, text, 1) ? buttons[0].id : closedAnswer;
    return true;
}

// A hidden cursor asks SDL for relative motion, which in a page is pointer lock; the browser
// grants it at the next click or key, when SDL asks again.
void HostShowCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void HostSetRelativeMouse(bool relative)
{
    SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

// A page cannot move the pointer; while it is hidden the window part keeps a cursor of its own.
void HostWarpMouse(int, int) {}

void HostGlobalMouse(int *x, int *y)
{
    SDL_GetGlobalMouseState(x, y);
}

void HostAllowScreenSaver(bool) {}
