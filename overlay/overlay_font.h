// SPDX-License-Identifier: MIT
// The overlay text font on the device.
#pragma once

#include "platform/d3dx8.h"

#include <cstdint>

class OverlayFont {
  public:
    OverlayFont();
    ~OverlayFont();
    void Begin();
    void End();
    void PrintAt(std::int32_t column, std::int32_t row, const char *text);

    ID3DXFont *m_d3dxFont;
};
