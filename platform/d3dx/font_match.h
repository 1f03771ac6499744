// Which font file fontconfig offers for a GDI description: its best match for the family,
// weight and slant, with the synthetic styling it asks for when the file lacks them.
#pragma once

#include "font_description.h"

#include <string>

struct DxFaceMatch {
    std::string path;
    int index = 0;
    bool embolden = false;
    bool transformed = false;
    double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0; // the shear of a synthetic italic
};

// False when fontconfig has no face with a file for the description.
bool DxMatchFace(const DxFontDescription &description, DxFaceMatch *match);
