// SPDX-License-Identifier: MIT
#include "scene_support.h"

#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "scene/scene.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

void DisplayFixture::SetUp()
{
    ASSERT_TRUE(OpenDisplay(800, 600, false));
}

void DisplayFixture::TearDown()
{
    CloseDisplay();
}

bool DisplayFixture::OpenDisplay(int width, int height, bool fullscreen, int english)
{
    CloseDisplay();
    SeamEnable();
    ReleaseAllKeys();
    g_settings = AppSettings();
    g_settings.width = width;
    g_settings.height = height;
    g_settings.colorbit = 32;
    g_settings.fullscreen = fullscreen ? 1 : 0;
    g_settings.english = english;
    g_initFailed = 0;
    g_spinAngle = 0.0f;
    bool made = CreateDisplay("Quorvane", width, height, 32, fullscreen);
    PumpMessages();
    return made && g_scene != nullptr;
}

void DisplayFixture::CloseDisplay()
{
    if (g_scene) {
        delete g_scene;
        g_scene = nullptr;
    }
    // Only a display that is up: taking down nothing would report the unregistered class.
    if (g_hWnd || g_device || g_d3d) {
        DestroyDisplay();
        PumpMessages();
    }
}

void DisplayFixture::PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            break;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

SeamImage DisplayFixture::RenderFrame()
{
    g_scene->Render();
    return SeamReadFrontBuffer();
}

void DisplayFixture::Hold(int virtualKey, bool held)
{
    g_keys[virtualKey] = held ? 1 : 0;
}

void DisplayFixture::ReleaseAllKeys()
{
    std::memset(g_keys.slot, 0, sizeof g_keys.slot);
}

std::string ReadWholeFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string &path, const std::string &contents)
{
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

Rgb PixelOf(const SeamImage &image, int x, int y)
{
    std::uint32_t p = image.Pixel(x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

int Brightness(Rgb colour)
{
    return colour.r + colour.g + colour.b;
}

bool AnyLit(const SeamImage &image, int x0, int y0, int x1, int y1, int threshold)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = PixelOf(image, x, y);
            if (c.r > threshold || c.g > threshold || c.b > threshold)
                return true;
        }
    return false;
}

SeamImage DisplayFixture::FrameWith(const std::vector<int> &keys)
{
    ReleaseAllKeys();
    for (int key : keys)
        Hold(key);
    SeamImage frame = RenderFrame();
    ReleaseAllKeys();
    return frame;
}
