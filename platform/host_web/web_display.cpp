// The desktop as the browser reports its screen, and full screen through the Fullscreen API.
#include "web_internal.h"

#include <emscripten.h>

namespace {

bool g_fullScreen = false;

EM_JS(void, WebScreenSize, (int *width, int *height), {
    HEAP32[width >> 2] = screen.width;
    HEAP32[height >> 2] = screen.height;
});

// The browser grants full screen only soon after a key or a click; a refusal comes later, as a
// warning on the console, and the canvas stays in the page.
EM_JS(int, WebRequestFullScreen, (), {
    var canvas = Module.canvas;
    if (!canvas.requestFullscreen)
        return 0;
    canvas.requestFullscreen().catch(
        function(error) { console.warn('Full screen was refused: ' + error.message); });
    return 1;
});

EM_JS(void, WebExitFullScreen, (), {
    if (document.fullscreenElement)
        document.exitFullscreen().catch(function(){});
});

} // namespace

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
// that is a display mode of its own.
bool HostEnterFullScreen(HostWindow *window, int width, int height, int, bool *modeChanged)
{
    if (modeChanged)
        *modeChanged = false;
    if (!window || width <= 0 || height <= 0 || !WebRequestFullScreen())
        return false;
    SDL_SetWindowSize(window->m_sdl, width, height);
    g_fullScreen = true;
    if (modeChanged)
        *modeChanged = true;
    return true;
}

bool HostWindowFullScreen(HostWindow *window)
{
    return window && g_fullScreen;
}

void HostLeaveFullScreen(HostWindow *window)
{
    if (!HostWindowFullScreen(window))
        return;
    WebExitFullScreen();
    g_fullScreen = false;
}
