// SPDX-License-Identifier: MIT
// D3DXCreateTextureFromFileExA for JPEG files. The texture keeps the file's size: asking for
// another width or height fails with D3DERR_NOTAVAILABLE rather than rescaling. The mip levels are
// always box-filtered, whatever filter is named. JPEG has no alpha, so the colour key is ignored
// for formats without alpha; for A8R8G8B8 only "no key" and opaque black (which no pixel of an
// opaque image can match) are accepted, and the texture is X8R8G8B8.
#include "platform/d3dx8.h"

#include "jpeg_decode.h"
#include "platform/crt.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/hooks/hooks_export.h"
#include "texture_mips.h"

#include <cstdio>
#include <new>
#include <set>
#include <string>

namespace {

HRESULT DxRefuse(HRESULT result, const std::string &message)
{
    static std::set<std::string> reported;
    if (reported.insert(message).second)
        std::fprintf(stderr, "quorvane: D3DXCreateTextureFromFileExA: %s\n", message.c_str());
    return result;
}

} // namespace

HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice8 *device, LPCSTR file, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO *sourceInfo, PALETTEENTRY *palette,
                                            IDirect3DTexture8 **texture)
{
    (void)filter;
    (void)mipFilter;
    if (!texture)
        return DxRefuse(D3DERR_INVALIDCALL, "no place for the texture");
    *texture = nullptr;
    if (HookFail(HookFault::kD3DXCreateTextureFromFileExA))
        return D3DERR_NOTAVAILABLE;
    if (!GlIsDevice(device) || !file)
        return DxRefuse(D3DERR_INVALIDCALL, "no live device or no file name");
    if (usage != 0 || (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED))
        return DxRefuse(D3DERR_INVALIDCALL, "only plain textures in the default or managed pool");
    if (sourceInfo || palette)
        return DxRefuse(D3DERR_NOTAVAILABLE, "source information and palettes are not supported");
    D3DFORMAT made = format;
    if (format == D3DFMT_A8R8G8B8) {
        if (colorKey != 0 && colorKey != 0xFF000000u)
            return DxRefuse(D3DERR_NOTAVAILABLE, "colour keys are not supported");
        made = D3DFMT_X8R8G8B8;
    } else if (format != D3DFMT_R8G8B8 && format != D3DFMT_X8R8G8B8) {
        return DxRefuse(D3DERR_NOTAVAILABLE,
                        "format " + std::to_string(format) + " is not supported");
    }

    std::FILE *stream = nullptr;
    if (fopen_s(&stream, file, "rb") != 0)
        return DxRefuse(D3DERR_NOTAVAILABLE, std::string("cannot open ") + file);
    std::vector<GlTextureLevel> levels;
    try {
        DxRgbImage image;
        std::string why;
        const bool decoded = DxDecodeJpeg(stream, GlMaxTextureSize(device), &image, &why);
        std::fclose(stream);
        if (!decoded)
            return DxRefuse(D3DERR_NOTAVAILABLE, std::string(file) + ": " + why);
        const bool keepWidth =
            width == 0 || width == D3DX_DEFAULT || width == static_cast<UINT>(image.width);
        const bool keepHeight =
            height == 0 || height == D3DX_DEFAULT || height == static_cast<UINT>(image.height);
        if (!keepWidth || !keepHeight)
            return DxRefuse(D3DERR_NOTAVAILABLE, "rescaling to another size is not supported");
        const int full = DxFullMipCount(image.width, image.height);
        const int count = mipLevels == 0 || mipLevels == D3DX_DEFAULT || mipLevels > UINT(full)
                              ? full
                              : static_cast<int>(mipLevels);
        levels.push_back({image.width, image.height, std::move(image.rgb)});
        DxBuildMipChain(&levels, count);
    } catch (const std::bad_alloc &) {
        return DxRefuse(E_OUTOFMEMORY, "no memory for the image");
    }
    const HRESULT created = GlCreateTexture(device, made, levels, texture);
    HookPhase("texture");
    return created;
}
