// SPDX-License-Identifier: MIT
// What the page's host's files share. The host runs the system's own loop inside a browser page:
// the loop keeps its order and yields to the browser once a frame, at the start of the first
// event poll after a frame, until the browser's next animation frame (see web_events.cpp),
// through emscripten's Asyncify. The page (web/index.html) gives the canvas and the Module
// callbacks named below.
//
// Does, in a page: one window, the canvas, at the size asked (shown smaller where the page is, in
// its shape, its drawing buffer at the device pixels it covers); keys and mouse through SDL
// (pointer lock while the cursor is hidden); full screen through the Fullscreen API, the canvas
// scaled by the browser; message boxes as alert() and confirm(); the desktop as the screen the
// browser reports; BMP files the program writes offered as downloads.
// Does NOT: place, raise, minimise or maximise the canvas, give it a frame or an icon, or keep a
// screen saver off; the page owns its layout, as a Wayland compositor owns window placement, so
// those calls change nothing.
#pragma once

#include "platform/host/host_export.h"
#include "platform/host_sdl/host_sdl.h"

#include <cstdint>

// The canvas's window: the page has one.
struct HostWindow {
    SDL_Window *m_sdl;
    std::uint32_t m_id;
};

SDL_Window *HostSdlWindow(HostWindow *window);  // none for none
HostWindow *HostWindowWithId(std::uint32_t id); // none for a window not ours

// A frame went to the canvas: the next event poll yields to the browser.
void WebNoteSwap();
// From the host's start on, the files the program writes and closes are watched. After a frame:
// those closed since the last call join their burst, and a burst that got none is offered as one
// download (web_page.cpp), unless holding says more are to come; end offers what is left. Returns
// the bytes the burst not yet offered would hold with one more file of the last one's size (0 for
// none).
void WebWatchNewFiles();
int WebOfferNewFiles(bool end, bool holding);

// The page's input beside SDL's (web_input.cpp): its listeners, from when video starts; after
// the yield that follows a frame, what F12 held makes of it (burstBytes: WebOfferNewFiles's
// answer before the yield) and what a pinch asks of the frame about to be drawn;
// the next event of the touch, the page's controls or F12 for the program; whether a key event
// of SDL's reaches the program (F12's do not: the page decides what the program sees of it);
// and whether F12 is held, so that its burst goes on.
void WebStartInput();
void WebInputBeforeFrame();
void WebScreenshotKeyAfterFrame(int burstBytes);
bool WebTakeInput(HostEvent *event);
bool WebPassKey(const HostEvent &event);
bool WebScreenshotKeyHeld();

// The canvas's window, or none.
HostWindow *WebWindow();
// The canvas fitted to the page again after SDL sized it (web_window.cpp); whether its pixels
// per window pixel changed since a device took them.
void WebFitToPage(HostWindow *window);
bool WebScaleChanged();
// Relative mouse motion wanted or not: pointer lock at the next click or key (web_page.cpp).
void WebWantPointerLock(bool wanted);

// Full screen (web_display.cpp): the page's own F4, from when video starts; the display made
// again in its mode (after the context came back); and at each poll, the F4 press that makes the
// program's display follow the browser, if one is due.
void WebStartFullScreen();
void WebRebuildDisplay();
bool WebTakeDisplaySwitch(HostEvent *event);

// The WebGL context (web_video.cpp): lost now; and at each poll, what its loss or return means
// for the program: the window minimised while it is lost, the display made again once it is
// back. While it is lost, a poll after one that found nothing (idle) first waits for the
// context or for input.
bool WebContextLost();
// The browser gives the page no WebGL 2: the page has told the visitor why the program cannot
// run, and the program's own boxes about it stay off the screen (on standard error only).
bool WebNoWebGl();
bool WebTakeContextEvent(HostEvent *event, bool idle);
