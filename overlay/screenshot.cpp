// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "display/display.h"
#include "overlay/bmp_file.h"
#include "overlay/screenshot_file.h"

#include <new>

void Scene::SaveScreenshot()
{
    D3DDISPLAYMODE mode{};
    if (g_device->GetDisplayMode(&mode) != D3D_OK)
        return;
    IDirect3DSurface8 *surface = nullptr;
    if (g_device->CreateImageSurface(mode.Width, mode.Height, D3DFMT_A8R8G8B8, &surface) != D3D_OK)
        return;
    if (g_device->GetFrontBuffer(surface) != D3D_OK) {
        surface->Release();
        return;
    }
    D3DSURFACE_DESC desc{};
    if (surface->GetDesc(&desc) != D3D_OK) {
        surface->Release();
        return;
    }
    D3DLOCKED_RECT locked{};
    if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
        surface->Release();
        return;
    }

    std::uint32_t rowLength = 0;
    std::uint32_t imageSize = 0;
    std::uint8_t *pixels = nullptr;
    if (BmpMeasure(desc.Width, desc.Height, &rowLength, &imageSize))
        pixels = new (std::nothrow) std::uint8_t[imageSize];
    if (!pixels) {
        surface->UnlockRect();
        surface->Release();
        return;
    }
    BmpConvertRows(static_cast<const std::uint8_t *>(locked.pBits), locked.Pitch, desc.Width,
                   desc.Height, rowLength, pixels);
    surface->UnlockRect();
    surface->Release();

    char name[kScreenshotNameSize];
    std::uint8_t fileHeader[kBmpFileHeaderBytes];
    std::uint8_t infoHeader[kBmpInfoHeaderBytes];
    BmpFillHeaders(desc.Width, desc.Height, imageSize, fileHeader, infoHeader);
    std::FILE *file = CreateScreenshotFile(name);
    if (!file) {
        delete[] pixels;
        return;
    }
    WriteScreenshotFile(file, name, fileHeader, sizeof fileHeader, infoHeader, sizeof infoHeader,
                        pixels, imageSize);
    delete[] pixels;
}
