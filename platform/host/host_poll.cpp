// Events as they come: the desktop's loop never waits for them.
#include "platform/host/host.h"
#include "platform/host/host_internal.h"

bool HostNextEvent(HostEvent *event)
{
    if (!HostVideoStarted())
        return false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        if (HostTranslateEvent(e, event))
            return true;
    return false;
}
