// SPDX-License-Identifier: MIT
#include "app/settings.h"
#include "app/texts.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "platform/win32.h"
#include "scene/scene.h"

namespace {

const char kTitle[] = "Quorvane";

void DeleteScene()
{
    delete g_scene;
    g_scene = nullptr;
}

bool CreateDisplayFromSettings()
{
    return CreateDisplay(kTitle, g_settings.width, g_settings.height, g_settings.colorbit,
                         g_settings.fullscreen != 0);
}

void AskForFullScreen()
{
    g_settings.fullscreen = ShowMessageBox(nullptr, Texts().question, MB_YESNO) == IDNO ? 0 : 1;
}

// Clearing the slot first makes every key-down of F4, auto-repeats included, switch once.
bool SwitchDisplay()
{
    g_keys[VK_F4] = 0;
    // The scene goes first so that size messages during the teardown find none.
    DeleteScene();
    DestroyDisplay();
    g_settings.fullscreen = g_settings.fullscreen == 0 ? 1 : 0;
    return CreateDisplayFromSettings();
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    g_hInstance = instance;
    const bool askAboutFullScreen = LoadSettings();
    if (askAboutFullScreen)
        AskForFullScreen();
    if (!CreateDisplayFromSettings())
        return 0;

    MSG message = {};
    int exitCode = 0;
    bool quit = false;
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                exitCode = static_cast<int>(message.wParam);
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;
        }
        // Only an empty queue lets a frame through, so every input is seen before it is drawn.
        if (g_active == 1)
            g_scene->Render();
        if (g_keys[VK_ESCAPE] == 1)
            quit = true;
        if (g_keys[VK_F4] == 1 && !SwitchDisplay())
            return 0;
        if (quit)
            break;
    }

    DeleteScene();
    DestroyDisplay();
    return exitCode;
}
