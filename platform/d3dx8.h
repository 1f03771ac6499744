// SPDX-License-Identifier: MIT
// D3DX-style helpers for Quorvane (platform/d3dx/): a font (FreeType glyphs for the face the
// host's font matcher gives, platform/font_match/: fontconfig on the desktop, the preloaded faces
// in a page) and a texture loader (JPEG files through libjpeg-turbo), plus the GDI font
// description they start from. They draw and make textures through the device's side channel,
// platform/d3d8/d3d8_export.h.
//
// Supports: CreateFontA descriptions (height as cell height when positive, character height when
// negative; weight; italic; face name resolved by the font matcher, falling back to its best
// match); ID3DXFont Begin/DrawTextA/End with format 0 (left, top, single line, clipped to the
// rectangle) and DT_NOCLIP, its text UTF-8 as all the platform's text (platform/win32.h), each
// character drawn with the face's glyph for it; D3DXCreateTextureFromFileExA for JPEG
// files (baseline, progressive, greyscale, CMYK) into R8G8B8/X8R8G8B8 textures with a full
// box-filtered mip chain.
//
// Does NOT support: other image formats, rescaling to a width or height other than the file's,
// colour keys other than none/opaque black, palettes,
// word wrapping, DT_CENTER/DT_RIGHT/DT_VCENTER/DT_BOTTOM/DT_CALCRECT, sprites. They fail with
// D3DERR_NOTAVAILABLE, saying so once on standard error.
#pragma once

#include "platform/d3d8.h"

// GDI font description
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
BOOL DeleteObject(HGDIOBJ object);

// DrawTextA formats
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_NOCLIP 0x00000100

struct ID3DXFont : IQvUnknown {
    virtual HRESULT Begin() = 0;
    virtual INT DrawTextA(LPCSTR text, INT count, RECT *rect, DWORD format, D3DCOLOR color) = 0;
    virtual HRESULT End() = 0;
};

HRESULT WINAPI D3DXCreateFont(IDirect3DDevice8 *device, HFONT font, ID3DXFont **result);

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_FILTER_NONE 0x00000001
#define D3DX_FILTER_POINT 0x00000002
#define D3DX_FILTER_LINEAR 0x00000003
#define D3DX_FILTER_BOX 0x00000005

struct D3DXIMAGE_INFO;
struct PALETTEENTRY;

HRESULT WINAPI D3DXCreateTextureFromFileExA(IDirect3DDevice8 *device, LPCSTR file, UINT width,
                                            UINT height, UINT mipLevels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO *sourceInfo, PALETTEENTRY *palette,
                                            IDirect3DTexture8 **texture);
