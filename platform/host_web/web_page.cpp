// Message boxes as the browser's dialogs, the cursor and pointer lock, and the program's files
// offered as downloads (the clocks are host_clock.cpp's).
#include "web_internal.h"

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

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

// The browser grants pointer lock only inside a click's or a key's handler: the lock wanted is
// asked for in the next one, once at a time. What is wanted is applied when the program gives the
// thread back, so that a cursor shown and hidden again within one turn of the loop (a scene made
// afresh) leaves the lock as it is.
EM_JS(void, WebWantLock, (int wanted), {
    var canvas = Module.canvas;
    var lock = Module.qvPointer;
    if (!lock) {
        lock = Module.qvPointer = {wanted : false, asking : false, applying : false};
        var done = function()
        {
            lock.asking = false;
        };
        var ask = function()
        {
            if (!lock.wanted || lock.asking || document.pointerLockElement == canvas)
                return;
            lock.asking = true;
            try {
                Promise.resolve(canvas.requestPointerLock()).then(done, done);
            } catch (error) {
                done();
            }
        };
        window.addEventListener('mousedown', ask, true);
        window.addEventListener('keydown', ask, true);
        lock.apply = function()
        {
            lock.applying = false;
            if (!lock.wanted && document.pointerLockElement == canvas)
                document.exitPointerLock();
        };
    }
    lock.wanted = !!wanted;
    if (!lock.applying) {
        lock.applying = true;
        Promise.resolve().then(lock.apply);
    }
});

} // namespace

void WebWantPointerLock(bool wanted)
{
    WebWantLock(wanted ? 1 : 0);
}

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

void HostShowCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

// Relative motion is pointer lock, which the host asks for itself rather than through SDL, whose
// requests go unanswered: their promises' refusals ("Pointer is already locked.", "Too many
// pointer lock requests in a short window of time.") would be uncaught.
void HostSetRelativeMouse(bool relative)
{
    WebWantPointerLock(relative);
}

// A page cannot move the pointer; while it is hidden the window part keeps a cursor of its own.
void HostWarpMouse(int, int) {}

void HostGlobalMouse(int *x, int *y)
{
    SDL_GetGlobalMouseState(x, y);
}

void HostAllowScreenSaver(bool) {}
