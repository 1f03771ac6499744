// SPDX-License-Identifier: MIT
// Events, and the one place where the system's loop gives the thread back to the browser. The
// loop polls until its queue is empty and then draws; a poll that starts after a frame was drawn
// (or after a poll that found nothing and no frame since, when the loop has nothing to draw)
// first yields, so each turn of the loop keeps its order and the browser runs between frames:
// it shows the canvas, runs its input handlers, and comes back.
#include "web_internal.h"

#include <emscripten.h>

namespace {

bool g_swapped = false;
bool g_polling = false;  // a poll is under way: it returned an event and will be asked again
int g_polledEvents = 0;  // events of the poll under way
bool g_idlePoll = false; // the last poll found nothing

// A hidden page gets no animation frames; a timer brings its loop back instead, this often (the
// browser may stretch it to once a second).
constexpr int kHiddenPaceMs = 100;

// Comes back at the browser's next animation frame, at whose end the browser shows what was drawn
// in it: one frame of the program for each frame the browser shows, and the input the browser
// dispatched before it waits in SDL's queue for the poll that follows. While the page is hidden
// (when the wait starts, or during it: one listener of the page's visibility serves every wait)
// the timer ends the wait, so the program still takes its events (Escape, a quit) and keeps its
// state; once shown again, the next animation frame does. Asyncify's own sleep, with no promise
// between it and the browser's callbacks: the wait is the one the loop makes at every frame.
EM_JS(void, WebYield, (int hiddenPaceMs), {
    var wait = Module.qvWait;
    if (!wait) {
        wait = Module.qvWait = {wake : null, frame : 0, timer : 0};
        var done = function()
        {
            if (wait.frame)
                cancelAnimationFrame(wait.frame);
            if (wait.timer)
                clearTimeout(wait.timer);
            wait.frame = wait.timer = 0;
            var wake = wait.wake;
            wait.wake = null;
            if (wake)
                wake();
        };
        wait.shown = function()
        {
            wait.frame = 0;
            done();
        };
        wait.timeUp = function()
        {
            wait.timer = 0;
            done();
        };
        wait.hidden = function()
        {
            if (document.hidden && wait.wake && !wait.timer)
                wait.timer = setTimeout(wait.timeUp, hiddenPaceMs);
        };
        document.addEventListener('visibilitychange', wait.hidden);
    }
    Asyncify.handleSleep(function(wake) {
        wait.wake = wake;
        wait.frame = requestAnimationFrame(wait.shown);
        wait.hidden();
    });
});

// How far the mouse itself moved, from the browser's movementX/Y, in window pixels (the canvas's
// drawing buffer may have the screen's pixels, more of them). SDL's motion
// outside pointer lock is the change of the pointer's place on the canvas, which also changes
// when the canvas moves or is scaled under a still pointer (full screen and back): that is no
// motion of the mouse, and the view must not turn for it. Nor for the first movement after the
// pointer lock or full screen changed, which Chromium gives as the jump of the pointer between
// its locked and its free place.
EM_JS(void, WebWatchMovement, (), {
    if (Module.qvMovement)
        return;
    var moved = Module.qvMovement = {x : 0, y : 0, skip : false};
    var skipNext = function()
    {
        moved.skip = true;
    };
    document.addEventListener('pointerlockchange', skipNext, true);
    document.addEventListener('fullscreenchange', skipNext, true);
    var onMove = function(event)
    {
        if (moved.skip) {
            moved.skip = false;
            return;
        }
        var canvas = Module.canvas;
        var box = canvas.getBoundingClientRect();
        var view = Module.qvView;
        var width = view ? view.width : canvas.width;
        var height = view ? view.height : canvas.height;
        moved.x += event.movementX * (box.width > 0 ? width / box.width : 1);
        moved.y += event.movementY * (box.height > 0 ? height / box.height : 1);
    };
    document.addEventListener('mousemove', onMove, true);
});

// The whole pixels moved since the last call; the rest stays for the next.
EM_JS(void, WebTakeMovement, (int *dx, int *dy), {
    var moved = Module.qvMovement;
    var x = moved.x < 0 ? Math.ceil(moved.x) : Math.floor(moved.x);
    var y = moved.y < 0 ? Math.ceil(moved.y) : Math.floor(moved.y);
    moved.x -= x;
    moved.y -= y;
    HEAP32[dx >> 2] = x;
    HEAP32[dy >> 2] = y;
});

EM_JS(void, WebFrameShown, (), {
    if (Module.qvFrame)
        Module.qvFrame();
});

} // namespace

void WebNoteSwap()
{
    g_swapped = true;
}

bool HostNextEvent(HostEvent *event)
{
    if (!HostVideoStarted())
        return false;
    WebWatchMovement();
    if (!g_polling) {
        if (g_swapped || g_idlePoll) {
            int burstBytes = 0;
            if (g_swapped) {
                burstBytes = WebOfferNewFiles(false, WebScreenshotKeyHeld());
                WebFrameShown();
            }
            WebYield(kHiddenPaceMs);
            // After the yield, in which the browser dispatched the input that waited for the
            // thread: a key-up held back by a slow frame is in, and the time the frame about to
            // be drawn moves the camera by is known.
            if (g_swapped) {
                WebScreenshotKeyAfterFrame(burstBytes);
                WebInputBeforeFrame();
            }
            g_swapped = false;
        }
        g_polling = true;
        g_polledEvents = 0;
        if (WebTakeContextEvent(event, g_idlePoll) || WebTakeDisplaySwitch(event)) {
            ++g_polledEvents;
            return true;
        }
    }
    if (WebTakeInput(event)) {
        ++g_polledEvents;
        return true;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (HostTranslateEvent(e, HostWindowWithId, event) && WebPassKey(*event)) {
            if (event->kind == HostEventKind::Motion)
                WebTakeMovement(&event->dx, &event->dy);
            ++g_polledEvents;
            return true;
        }
    }
    g_polling = false;
    g_idlePoll = g_polledEvents == 0;
    return false;
}
