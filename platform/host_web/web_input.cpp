// SPDX-License-Identifier: MIT
// The page's input beside SDL's: which keys the program keeps from the browser, touch, the
// page's on-screen controls, and F12 as a page wants it.
//
// Keys. The program keeps only its own keys (the arrows, Page Up/Down, Shift, H, L, T, P, F, R,
// Ctrl+L, F4, F12, Escape); every other key, and any key with Alt or Meta, or with Ctrl but L,
// goes by SDL untouched, so the browser does what it does with it (reload, zoom, find, Tab, back).
//
// Touch. A finger is no mouse button: one finger dragging looks around, the sphere following the
// finger; two fingers pinching move the camera forward (apart) and back (together), as the left
// and right mouse buttons do, held for as long as the pinch asks for; their common drag looks
// around too, the program having no sideways move. A tap does nothing. The browser's own touch
// handling (scrolling, zoom, the mouse events it makes of a touch) is kept off the canvas.
//
// Controls. The page's buttons send the virtual keys they stand for, down while the finger or
// the mouse button stays, through the same path as the keyboard's.
//
// F12. The program captures every frame while F12 is held. In a page a press is one picture:
// the program sees F12 for one frame; held past kBurstAfterMs it sees it again, and captures
// each frame into the burst (one tar, web_page.cpp) until the key comes up or another picture
// would take the burst past kBurstBytes, well below what a browser was seen to drop as one
// download; the burst then stops there, and the page says so. How long the key was held is
// told by the times of its own key-down and key-up in the page, not by when the program took
// them: a slow frame delays both the program's poll and the browser's dispatch of the key-up,
// and must not make a press a burst. A press that the page saw held past kBurstAfterMs is a
// burst, of two pictures at least, however soon after the mark it came up.
#include "web_internal.h"

#include <emscripten.h>

#include <deque>

namespace {

constexpr double kBurstAfterMs = 500.0;
constexpr int kBurstBytes = 256 << 20;

// F12 as the keyboard (or the page's control) holds it, and as the program is shown it.
bool g_f12Held = false;
double g_f12Since = 0.0;
bool g_f12Shown = false;
bool g_burst = false;         // the hold passed kBurstAfterMs
bool g_judging = false;       // whether the press is a burst is still open
std::deque<HostEvent> g_made; // F12's changes for the program, at the next poll

// The page's input, from when video starts: the key gate on the window, the focus and touch on
// the canvas, and Module.qvInput, the queue the touch and the page's controls fill, each entry
// [kind, a, b]: 1 a key (virtual-key code, down), 2 a button (0 left, 1 right; down), 3 a motion
// (dx, dy in canvas pixels).
EM_JS(void, WebWatchInput, (), {
    if (Module.qvInput)
        return;
    // F12's last key-down and key-up as the page saw them, in performance.now()'s milliseconds.
    var input = Module.qvInput = {queue : [], f12 : {down : -1, up : -1}};
    var noteF12 = function(down, at)
    {
        if (down)
            input.f12.down = at;
        else
            input.f12.up = at;
    };
    var kept = {
        ArrowUp : 1,
        ArrowDown : 1,
        ArrowLeft : 1,
        ArrowRight : 1,
        PageUp : 1,
        PageDown : 1,
        ShiftLeft : 1,
        ShiftRight : 1,
        ControlLeft : 1,
        ControlRight : 1,
        KeyH : 1,
        KeyL : 1,
        KeyT : 1,
        KeyP : 1,
        KeyF : 1,
        KeyR : 1,
        F4 : 1,
        F12 : 1,
        Escape : 1
    };
    var gate = function(event)
    {
        var ours = kept[event.code] == 1;
        // A key-up of the program's keys always reaches it: the key may have gone down before
        // Ctrl or Alt did.
        if (event.type == "keydown")
            ours = ours && !event.altKey && !event.metaKey &&
                   (!event.ctrlKey || event.code == "KeyL" || event.code.slice(0, 7) == "Control");
        // Before every other listener of the window but the page's F4 (web_display.cpp): SDL's,
        // the pointer lock's ask and the loop's wake do not see the key either.
        if (!ours)
            event.stopImmediatePropagation();
        else if (event.code == "F12" && !event.repeat)
            noteF12(event.type == "keydown", event.timeStamp || performance.now());
    };
    window.addEventListener("keydown", gate, true);
    window.addEventListener("keyup", gate, true);

    // The page's controls: virtual-key codes, as the page names them.
    var codes = {H : 72, L : 76, T : 84, P : 80, F : 70, R : 82, Control : 17, F12 : 123};
    input.key = function(name, down)
    {
        if (!codes[name])
            return;
        if (name == "F12")
            noteF12(down, performance.now());
        input.queue.push([ 1, codes[name], down ? 1 : 0 ]);
    };

    // SDL keeps a click's default, the focus, from the canvas: in a frame of another page the
    // keyboard would never come to it. A click or a touch gives it the keyboard.
    var canvas = Module.canvas;
    var focus = function()
    {
        window.focus();
        canvas.focus({preventScroll : true});
    };
    canvas.addEventListener("mousedown", focus, true);

    var touch =
        input.touch = {points : {}, x : 0, y : 0, spread : 0, owed : 0, button : -1, at : 0};
    // Window pixels per CSS pixel: the drawing buffer may have more (a high-DPI screen).
    var scale = function()
    {
        var box = canvas.getBoundingClientRect();
        var view = Module.qvView;
        var width = view ? view.width : canvas.width;
        return box.width > 0 ? width / box.width : 1;
    };
    var middle = function()
    {
        var x = 0;
        var y = 0;
        var n = 0;
        for (var id in touch.points) {
            x += touch.points[id].x;
            y += touch.points[id].y;
            ++n;
        }
        return {x : x / n, y : y / n, n : n};
    };
    var spread = function()
    {
        var ids = Object.keys(touch.points);
        if (ids.length < 2)
            return 0;
        var a = touch.points[ids[0]];
        var b = touch.points[ids[1]];
        return Math.hypot(a.x - b.x, a.y - b.y);
    };
    var hold = function(button)
    {
        if (touch.button == button)
            return;
        if (touch.button >= 0)
            input.queue.push([ 2, touch.button, 0 ]);
        touch.button = button;
        if (button >= 0)
            input.queue.push([ 2, button, 1 ]);
    };
    var take = function(event)
    {
        if (event.cancelable)
            event.preventDefault();
        var before = middle();
        var changed = event.changedTouches;
        for (var i = 0; i < changed.length; ++i) {
            var t = changed[i];
            if (event.type == "touchend" || event.type == "touchcancel")
                delete touch.points[t.identifier];
            else
                touch.points[t.identifier] = {x : t.clientX, y : t.clientY};
        }
        var after = middle();
        // A finger added or lifted moves the middle without any drag: the look follows the
        // middle only while the same fingers stay.
        if (event.type == "touchmove" && before.n == after.n && after.n > 0) {
            var s = scale();
            touch.x += (before.x - after.x) * s;
            touch.y += (before.y - after.y) * s;
            var dx = Math.trunc(touch.x);
            var dy = Math.trunc(touch.y);
            touch.x -= dx;
            touch.y -= dy;
            if (dx || dy)
                input.queue.push([ 3, dx, dy ]);
        }
        var now = spread();
        if (event.type == "touchmove" && after.n >= 2 && touch.spread > 0)
            touch.owed += (now - touch.spread) / 2;
        touch.spread = now;
        if (after.n < 2) {
            touch.owed = 0;
            hold(-1);
        }
        if (event.type == "touchstart")
            focus();
    };
    canvas.addEventListener("touchstart", take, {passive : false});
    canvas.addEventListener("touchmove", take, {passive : false});
    canvas.addEventListener("touchend", take, {passive : false});
    canvas.addEventListener("touchcancel", take, {passive : false});

    // Before each frame: a pinch owes the camera this many milliseconds of forward (positive) or
    // backward motion, half of one for each CSS pixel the fingers moved apart or together (at
    // the camera's pace, fingers spread by 200 pixels bring it a sixth nearer to the sphere).
    // The frame about to be drawn moves the camera by the time since the last one began, known
    // now: the button is held for it only where at least half of that time is owed, so a slow
    // frame never carries the camera far past the pinch.
    touch.frame = function()
    {
        var now = performance.now();
        var step = touch.at ? now - touch.at : 0;
        touch.at = now;
        var button = -1;
        if (touch.owed > 0 && 2 * touch.owed >= step) {
            button = 0;
            touch.owed = Math.max(0, touch.owed - step);
        } else if (touch.owed < 0 && -2 * touch.owed >= step) {
            button = 1;
            touch.owed = Math.min(0, touch.owed + step);
        }
        hold(button);
    };
});

// The next entry of the page's queue: its kind (0 for none) and its two numbers.
EM_JS(int, WebNextInput, (int *a, int *b), {
    var entry = Module.qvInput.queue.shift();
    if (!entry)
        return 0;
    HEAP32[a >> 2] = entry[1];
    HEAP32[b >> 2] = entry[2];
    return entry[0];
});

EM_JS(void, WebTouchFrame, (), { Module.qvInput.touch.frame(); });

EM_JS(double, WebF12DownAt, (), { return Module.qvInput.f12.down; });
EM_JS(double, WebF12UpAt, (), { return Module.qvInput.f12.up; });

EM_JS(void, WebBurstStopped, (int bytes), {
    if (Module.qvBurstStopped)
        Module.qvBurstStopped(bytes);
});

void MakeF12(bool down)
{
    HostEvent event{};
    event.kind = HostEventKind::Key;
    event.window = WebWindow();
    event.virtualKey = VK_F12;
    event.down = down;
    g_f12Shown = down;
    g_made.push_back(event);
}

} // namespace

void WebStartInput()
{
    WebWatchInput();
}

bool WebScreenshotKeyHeld()
{
    return g_f12Held || g_f12Shown;
}

void WebInputBeforeFrame()
{
    WebTouchFrame();
}

void WebScreenshotKeyAfterFrame(int burstBytes)
{
    // The page may have seen the key come up before the program took its key-up.
    const double upAt = WebF12UpAt();
    const bool released = upAt >= g_f12Since;
    const bool down = g_f12Held && !released;
    const double held = (released ? upAt : emscripten_get_now()) - g_f12Since;
    if (g_judging && held >= kBurstAfterMs) {
        g_judging = false;
        g_burst = true;
        // Shown still or again: the burst's next picture comes with the next frame.
        if (!g_f12Shown)
            MakeF12(true);
        return;
    }
    if (g_judging && released)
        g_judging = false;
    if (!g_f12Shown)
        return;
    // The frame just drawn took its picture.
    const bool full = g_burst && burstBytes > kBurstBytes;
    if (!g_burst || !down || full) {
        MakeF12(false);
        if (full) {
            WebOfferNewFiles(true, false);
            WebBurstStopped(kBurstBytes);
        }
    }
}

bool WebTakeInput(HostEvent *event)
{
    if (!g_made.empty()) {
        *event = g_made.front();
        g_made.pop_front();
        event->window = WebWindow();
        return true;
    }
    int a = 0, b = 0;
    int kind = 0;
    while ((kind = WebNextInput(&a, &b)) != 0) {
        *event = HostEvent{};
        event->window = WebWindow();
        int width = 0, height = 0;
        if (event->window)
            HostWindowSize(event->window, &width, &height);
        event->x = width / 2;
        event->y = height / 2;
        if (kind == 1) {
            event->kind = HostEventKind::Key;
            event->virtualKey = a;
            event->down = b != 0;
            if (!WebPassKey(*event))
                continue;
        } else if (kind == 2) {
            event->kind = HostEventKind::Button;
            event->button = a == 0 ? HostButton::Left : HostButton::Right;
            event->down = b != 0;
        } else {
            event->kind = HostEventKind::Motion;
            event->dx = a;
            event->dy = b;
        }
        return true;
    }
    return false;
}

bool WebPassKey(const HostEvent &event)
{
    if (event.kind != HostEventKind::Key || event.virtualKey != VK_F12)
        return true;
    if (!event.down) {
        // The program's F12 comes up after the frame that took the picture
        // (WebScreenshotKeyAfterFrame).
        g_f12Held = false;
        return false;
    }
    if (event.repeat || g_f12Held)
        return false;
    g_f12Held = true;
    g_f12Since = WebF12DownAt();
    if (g_f12Since < 0.0)
        g_f12Since = emscripten_get_now();
    g_burst = false;
    g_judging = true;
    if (g_f12Shown)
        return false;
    g_f12Shown = true;
    return true;
}
