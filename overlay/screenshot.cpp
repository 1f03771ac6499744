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

    // The file's bytes in one block: the two headers, then the pixel rows.
    const std::size_t headers = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
    std::uint32_t rowLength = 0;
    std::uint32_t imageSize = 0;
    std::uint8_t *bytes = nullptr;
    if (BmpMeasure(desc.Width, desc.Height, &rowLength, &imageSize))
        bytes = new (std::nothrow) std::uint8_t[headers + imageSize];
    if (!bytes) {
        surface->UnlockRect();
        surface->Release();
        return;
    }
    BmpConvertRows(static_cast<const std::uint8_t *>(locked.pBits), locked.Pitch, desc.Width,
                   desc.Height, rowLength, bytes + headers);
    surface->UnlockRect();
    surface->Release();

    char name[kScreenshotNameSize];
    BmpFillHeaders(desc.Width, desc.Height, imageSize, bytes, bytes + kBmpFileHeaderBytes);
    std::FILE *file = CreateScreenshotFile(name);
    if (!file) {
        delete[] bytes;
        return;
    }
    WriteScreenshotFile(file, name, bytes, headers + imageSize);
    delete[] bytes;
}
