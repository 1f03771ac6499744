// SPDX-License-Identifier: MIT
#include "overlay/overlay_font.h"

#include "display/display.h"

OverlayFont::OverlayFont()
{
    m_d3dxFont = nullptr;
    HFONT font =
        CreateFontA(25, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, "Arial");
    if (D3DXCreateFont(g_device, font, &m_d3dxFont) != 0)
        g_initFailed = 1;
    // The D3DX font has taken the description; without this every new scene would leak one.
    if (font)
        DeleteObject(font);
}

OverlayFont::~OverlayFont()
{
    if (m_d3dxFont) {
        m_d3dxFont->Release();
        m_d3dxFont = nullptr;
    }
}

void OverlayFont::Begin()
{
    m_d3dxFont->Begin();
}

void OverlayFont::End()
{
    m_d3dxFont->End();
}

void OverlayFont::PrintAt(std::int32_t column, std::int32_t row, const char *text)
{
    // Cells of 11 x 20 pixels; the clip corner is fixed whatever the display's size.
    RECT rect{11 * column, 20 * row, 800, 600};
    m_d3dxFont->DrawTextA(text, -1, &rect, 0, 0xFFFFFFFF);
}
