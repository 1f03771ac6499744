// SPDX-License-Identifier: MIT
// Box-filtered mip chains: each level the average of 2 x 2 pixels of the one before.
#pragma once

#include "platform/d3d8/d3d8_export.h"

// The number of levels of a complete chain down to 1 x 1.
int DxFullMipCount(int width, int height);

// levels[0] given; appends levels until count levels exist. Each level halves the size (rounded
// down, at least 1). Where the size is odd, the last pixel of a row or column averages three
// pixels, so every pixel of the level before counts.
void DxBuildMipChain(std::vector<GlTextureLevel> *levels, int count);
