// SPDX-License-Identifier: MIT
// Which font file stands for a face that a GDI font describes: its family, weight and slant. Each
// host has its matcher (platform/layers.txt): fontconfig's best match on the desktop
// (fontconfig/), with the synthetic styling it asks for where the file lacks the style, and the
// faces the page preloads in a browser (web/).
#pragma once

#include <string>

struct FontFileMatch {
    std::string path;
    int index = 0;
    bool embolden = false;
    bool transformed = false;
    double xx = 1.0, xy = 0.0, yx = 0.0, yy = 1.0; // the shear of a synthetic italic
};

// weight is GDI's (the OpenType weight class; 0: any). False when no face with a file answers.
bool FontMatchFile(const std::string &family, int weight, bool italic, FontFileMatch *match);
