// SPDX-License-Identifier: MIT
// The desktop as the browser reports its screen, and full screen through the Fullscreen API.
//
// What goes full screen is the page's stage (the element with id "stage": the canvas and the
// page's controls), or the canvas where the page has none; either way the canvas fills the screen
// in its shape and keeps its drawing buffer.
//
// The browser grants full screen only inside the handler of a key or a click, and leaves it by
// itself (Esc, F11). So F4 is the page's: its own key handler asks the browser for the other
// state, and F4 never reaches the program as a key. The program's display follows the browser
// instead: whenever the browser has settled in a state other than the display's, the host hands
// the program one F4 press, which rebuilds the display in the other mode.
#include "web_internal.h"

#include <emscripten.h>

namespace {

bool g_displayFullScreen = false; // the program's display is in full screen
bool g_switchHanded = false;      // an F4 went to the program; its rebuild has not come yet
bool g_rebuildWanted = false;     // the display is to be made again in the mode it has

EM_JS(void, WebScreenSize, (int *width, int *height), {
    HEAP32[width >> 2] = screen.width;
    HEAP32[height >> 2] = screen.height;
});

// One request or exit at a time, towards the state the F4 presses ask for: presses made while
// one is under way count, and the last state asked wins. A refusal leaves the browser's state as
// what is asked, and the browser leaving by itself does too.
EM_JS(void, WebWatchFullScreen, (), {
    if (Module.qvScreen)
        return;
    var stage = document.getElementById('stage') || Module.canvas;
    var state = Module.qvScreen = {wanted : false, busy : false};
    var shown = function()
    {
        return document.fullscreenElement == stage;
    };
    var settle = function()
    {
        if (state.busy || state.wanted == shown())
            return;
        state.busy = true;
        var entering = state.wanted;
        var request;
        try {
            request = entering ? stage.requestFullscreen() : document.exitFullscreen();
        } catch (error) {
            request = Promise.reject(error);
        }
        Promise.resolve(request)
            .catch(function(error) {
                if (entering)
                    console.warn('Full screen was refused: ' + error.message);
            })
            .then(function() {
                state.busy = false;
                if (state.wanted == entering && shown() != entering)
                    state.wanted = shown();
                settle();
            });
    };
    state.ask = function(full)
    {
        state.wanted = full;
        settle();
    };
    state.settled = function()
    {
        return state.busy ? -1 : shown() ? 1 : 0;
    };
    window.addEventListener(
        'keydown',
        function(event) {
            if (event.code != 'F4' || event.altKey)
                return;
            event.preventDefault();
            event.stopPropagation();
            state.ask(!state.wanted);
        },
        true);
    window.addEventListener(
        'keyup',
        function(event) {
            if (event.code == 'F4' && !event.altKey)
                event.stopPropagation();
        },
        true);
    document.addEventListener(
        'fullscreenchange', function() {
            if (!state.busy)
                state.wanted = shown();
        });
});

EM_JS(void, WebAskFullScreen, (int full), { Module.qvScreen.ask(!!full); });

// 1 or 0 when the browser is settled in full screen or not, -1 while a change is under way.
EM_JS(int, WebFullScreenSettled, (), { return Module.qvScreen.settled(); });

// The display switches mode without asking the browser when the switch follows it.
void NoteDisplayMode(bool full)
{
    g_displayFullScreen = full;
    if (!g_switchHanded)
        WebAskFullScreen(full);
    g_switchHanded = false;
}

} // namespace

void WebStartFullScreen()
{
    WebWatchFullScreen();
}

void WebRebuildDisplay()
{
    g_rebuildWanted = true;
}

bool WebTakeDisplaySwitch(HostEvent *event)
{
    HostWindow *window = WebWindow();
    if (!window || g_switchHanded || WebContextLost())
        return false;
    const int settled = WebFullScreenSettled();
    if (settled < 0)
        return false;
    // The canvas now has other pixels per window pixel than the device (zoom, another screen,
    // the page's size): a device made again draws at them.
    if (WebScaleChanged())
        g_rebuildWanted = true;
    // A rebuild in the same mode is two switches, the first to the mode the browser is not in.
    if ((settled == 1) == g_displayFullScreen) {
        if (!g_rebuildWanted)
            return false;
    }
    g_rebuildWanted = false;
    g_switchHanded = true;
    *event = HostEvent{};
    event->kind = HostEventKind::Key;
    event->window = window;
    event->virtualKey = VK_F4;
    event->down = true;
    return true;
}

void HostDesktopMode(int *width, int *height, int *bitsPerPixel, int *refreshRate)
{
    int w = 0, h = 0;
    WebScreenSize(&w, &h);
    if (width)
        *width = w;
    if (height)
        *height = h;
    if (bitsPerPixel)
        *bitsPerPixel = 32;
    if (refreshRate)
        *refreshRate = 0;
}

bool HostScreenBounds(RECT *bounds)
{
    int w = 0, h = 0;
    WebScreenSize(&w, &h);
    *bounds = {0, 0, w, h};
    return w > 0 && h > 0;
}

// The canvas keeps the size asked for and the browser scales it to the screen: to the program
// that is a display mode of its own. A display made full screen other than by following the
// browser (fullscreen = y at start) asks the browser, which refuses outside a key's handler; the
// display then follows the refusal back into the page.
bool HostEnterFullScreen(HostWindow *window, int width, int height, int, bool *modeChanged)
{
    if (modeChanged)
        *modeChanged = false;
    if (!window || width <= 0 || height <= 0)
        return false;
    SDL_SetWindowSize(window->m_sdl, width, height);
    WebFitToPage(window);
    NoteDisplayMode(true);
    if (modeChanged)
        *modeChanged = true;
    return true;
}

bool HostWindowFullScreen(HostWindow *window)
{
    return window && g_displayFullScreen;
}

void HostLeaveFullScreen(HostWindow *window)
{
    if (HostWindowFullScreen(window))
        NoteDisplayMode(false);
}
