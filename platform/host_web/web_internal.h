// What the page's host's files share. The host runs the system's own loop inside a browser page:
// the loop keeps its order and yields to the browser once a frame, at the start of the first
// event poll after a frame (see web_events.cpp), through emscripten's Asyncify. The page
// (web/index.html) gives the canvas and the Module callbacks named below.
//
// Does, in a page: one window, the canvas, at the size asked; keys and mouse through SDL (pointer
// lock while the cursor is hidden); full screen through the Fullscreen API, the canvas scaled
// by the browser; message boxes as alert() and confirm(); the desktop as the screen the browser
// reports; BMP files the program writes offered as downloads.
// Does NOT: place, raise, minimise or maximise the canvas, give it a frame or an icon, or keep a
// screen saver off; the page owns its layout, as a Wayland compositor owns window placement, so
// those calls change nothing.
#pragma once

#include "platform/host/host.h"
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
// The swap interval asked for: 0 yields to the browser's next task, 1 or more to its next
// animation frame.
void WebSetPace(int interval);
int WebPace();
// Files the program wrote since the last call that the page should offer as downloads.
void WebOfferNewFiles();
