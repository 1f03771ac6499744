// SPDX-License-Identifier: MIT
// The window, the Direct3D object and device, and the scene built on them.
#pragma once

#include "platform/d3d8.h"

#include <cstdint>

class Scene;

extern HINSTANCE g_hInstance;
extern HWND g_hWnd;
extern IDirect3D8 *g_d3d;
extern IDirect3DDevice8 *g_device;
extern Scene *g_scene;
extern std::int32_t g_initFailed;

bool CreateDisplay(const char *title, std::int32_t width, std::int32_t height,
                   std::int32_t colorbit, bool fullscreen);
void DestroyDisplay();
