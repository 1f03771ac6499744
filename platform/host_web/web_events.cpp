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

// Pace 0 (no vertical sync) comes back with the browser's next task, which lets it render in
// between; otherwise, and while the page is hidden, with the next animation frame.
EM_ASYNC_JS(void, WebYield, (int animationFrame), {
    await new Promise(function(resume) {
        if (animationFrame || document.hidden) {
            requestAnimationFrame(function() { resume(); });
            return;
        }
        var channel = new MessageChannel();
        channel.port1.onmessage = function()
        {
            resume();
        };
        channel.port2.postMessage(0);
    });
});

// How far the mouse itself moved, from the browser's movementX/Y, in canvas pixels. SDL's motion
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
        moved.x += event.movementX * (box.width > 0 ? canvas.width / box.width : 1);
        moved.y += event.movementY * (box.height > 0 ? canvas.height / box.height : 1);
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
            if (g_swapped) {
                WebOfferNewFiles();
                WebFrameShown();
            }
            WebYield(WebPace() > 0);
            g_swapped = false;
        }
        g_polling = true;
        g_polledEvents = 0;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (HostTranslateEvent(e, HostWindowWithId, event)) {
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
