// SPDX-License-Identifier: MIT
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

// Whatever files the program writes and closes, as downloads, each typed by its name's
// extension. A browser takes one download for a key press and drops most of a quick run of them,
// so the files of a burst (written in frames one after the other: F12 held) become one download
// once a frame passes without a new one and F12 is no longer held (holding), or the program ends:
// the file itself when it is alone,
// otherwise an uncompressed tar of them, named after the first and the last (screen000-041.tar:
// where both names end in a number after the same beginning, the last's number alone). A file's
// bytes leave the in-page file system as soon as it is taken into its burst; its name stays
// there, empty, so that a program that picks the next free name runs on through the page's
// session. Module.qvFiles tells what the page still holds: bytes of files not yet offered, and
// object URLs not yet revoked. The closes are watched from the host's start (WebWatchFiles), so
// the settings file the entry writes before is not offered.
EM_JS(void, WebWatchFiles, (), {
    if (Module.qvFiles)
        return;
    var files = Module.qvFiles = {burst : [], held : 0, urls : 0, closed : []};
    var close = FS.close;
    FS.close = function(stream)
    {
        var written = (stream.flags & 3) != 0; // O_WRONLY or O_RDWR
        var path = stream.path;
        var result = close.apply(this, arguments);
        if (written && path && files.closed.indexOf(path) < 0)
            files.closed.push(path);
        return result;
    };
});

// Returns the bytes the burst not yet offered would hold with one more file of the last one's
// size (0 for none).
EM_JS(int, WebOfferFiles, (int end, int holding), {
    var files = Module.qvFiles;
    if (!files || (!files.closed.length && !end && !files.burst.length))
        return 0;
    var types = {
        bmp : "image/bmp",
        png : "image/png",
        jpg : "image/jpeg",
        jpeg : "image/jpeg",
        txt : "text/plain",
        json : "application/json",
        tar : "application/x-tar"
    };
    var paths = files.closed.sort();
    files.closed = [];
    var added = 0;
    for (var i = 0; i < paths.length; ++i) {
        var path = paths[i];
        var found = FS.analyzePath(path);
        if (!found.exists || !FS.isFile(found.object.mode) || FS.stat(path).size == 0)
            continue;
        var bytes = FS.readFile(path);
        FS.truncate(path, 0);
        var name = path.slice(path.lastIndexOf("/") + 1);
        var dot = name.lastIndexOf(".");
        var type = dot > 0 ? types[name.slice(dot + 1).toLowerCase()] : undefined;
        files.burst.push({
            name : name,
            blob : new Blob([bytes],
                            {
                                type:
                                    type || "application/octet-stream"
                            })
        });
        files.held += bytes.length;
        ++added;
    }
    if (((added || holding) && !end) || !files.burst.length)
        return files.burst.length ? files.held + files.burst[files.burst.length - 1].blob.size : 0;
    var burst = files.burst;
    files.burst = [];
    files.held = 0;
    var download = burst[0].name;
    var blob = burst[0].blob;
    if (burst.length > 1) {
        var stem = function(name)
        {
            var dot = name.lastIndexOf(".");
            return dot > 0 ? name.slice(0, dot) : name;
        };
        var first = stem(download).match(/^(.*?)([0-9]+)$/);
        var last = stem(burst[burst.length - 1].name);
        var lastNumber = last.match(/^(.*?)([0-9]+)$/);
        var numbered = first && lastNumber && first[1] == lastNumber[1];
        download = stem(download) + "-" + (numbered ? lastNumber[2] : last) + ".tar";
        // ustar: a 512-byte header before each file, each padded to 512 bytes, two empty
        // blocks at the end.
        var octal = function(header, at, width, value)
        {
            var digits = value.toString(8);
            while (digits.length < width - 1)
                digits = "0" + digits;
            for (var i = 0; i < digits.length; ++i)
                header[at + i] = digits.charCodeAt(i);
        };
        var text = function(header, at, value)
        {
            for (var i = 0; i < value.length; ++i)
                header[at + i] = value.charCodeAt(i);
        };
        var seconds = Math.floor(Date.now() / 1000);
        var parts = [];
        for (var i = 0; i < burst.length; ++i) {
            var header = new Uint8Array(512);
            var size = burst[i].blob.size;
            text(header, 0, burst[i].name);
            octal(header, 100, 8, 420); // rw-r--r--
            octal(header, 108, 8, 0);
            octal(header, 116, 8, 0);
            octal(header, 124, 12, size);
            octal(header, 136, 12, seconds);
            text(header, 148, "        ");
            header[156] = 48; // a regular file
            text(header, 257, "ustar");
            text(header, 263, "00");
            var sum = 0;
            for (var j = 0; j < 512; ++j)
                sum += header[j];
            octal(header, 148, 7, sum);
            header[154] = 0;
            parts.push(header, burst[i].blob, new Uint8Array((512 - size % 512) % 512));
        }
        parts.push(new Uint8Array(1024));
        blob = new Blob(parts, {type : "application/x-tar"});
    }
    var url = URL.createObjectURL(blob);
    ++files.urls;
    var link = document.createElement("a");
    link.href = url;
    link.download = download;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The browser has the file from the click on.
    setTimeout(
        function() {
            URL.revokeObjectURL(url);
            --files.urls;
        },
        0);
    if (Module.qvSaved)
        Module.qvSaved(download, blob.size, burst.map(function(file) { return file.name; }));
    return 0;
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

void WebWatchNewFiles()
{
    WebWatchFiles();
}

int WebOfferNewFiles(bool end, bool holding)
{
    return WebOfferFiles(end ? 1 : 0, holding ? 1 : 0);
}

bool HostMessageBox(HostWindow *, const char *title, const char *text, HostMessageIcon,
                    const HostMessageButton *buttons, int count, int closedAnswer, int *answer)
{
    if (count < 1 || WebNoWebGl())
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
