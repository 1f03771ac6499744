// Events, and the one place where the system's loop gives the thread back to the browser. The
// loop polls until its queue is empty and then draws; a poll that starts after a frame was drawn
// (or after a poll that found nothing and no frame since, when the loop has nothing to draw)
// first yields, so each turn of the loop keeps its order and the browser runs between frames:
// it shows the canvas, runs its input handlers, and comes back.
#include "web_internal.h"

#include "platform/host/host.h"
#include "platform/host/host_internal.h"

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
        if (HostTranslateEvent(e, event)) {
            ++g_polledEvents;
            return true;
        }
    }
    g_polling = false;
    g_idlePoll = g_polledEvents == 0;
    return false;
}
