// SPDX-License-Identifier: MIT
// The face a GDI font handle describes, as CreateFontA recorded it; the D3DX font reads it back.
#pragma once

#include "platform/win32.h"

#include <string>

struct DxFontDescription {
    int height = 0;
    int width = 0;
    int escapement = 0;
    int orientation = 0;
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    DWORD charSet = 0;
    DWORD outputPrecision = 0;
    DWORD clipPrecision = 0;
    DWORD quality = 0;
    DWORD pitchAndFamily = 0;
    std::string faceName;
};

// False when font is not a live handle from CreateFontA.
bool DxFontDescriptionOf(HFONT font, DxFontDescription *description);
