// SPDX-License-Identifier: MIT
// Events as they come: the desktop's loop never waits for them.
#include "platform/host/host_internal.h"

bool HostNextEvent(HostEvent *event)
{
    if (HostTakeQuitRequest()) {
        *event = HostEvent{};
        event->kind = HostEventKind::Quit;
        event->windowless = true;
        return true;
    }
    if (!HostVideoStarted())
        return false;
    if (HostTakeQueued(event))
        return true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // SDL's answer to a lost Wayland connection; the host's own is to say so and end.
        if (e.type == SDL_QUIT && HostConnectionLost())
            HostEndForLostConnection();
        if (!HostTranslateEvent(e, HostWindowWithId, event))
            continue;
        if (event->kind == HostEventKind::FocusLost) {
            HostQueueReleases(event->window);
            HostQueueEvent(*event);
            HostTakeQueued(event);
        }
        return true;
    }
    return false;
}
