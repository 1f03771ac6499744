// The web build's face matching, without fontconfig: the page preloads Liberation Sans, which
// has Arial's metrics (what fontconfig picks for "Arial" on the desktop), in its four styles,
// so every family is answered by that face in the style asked for, with no synthetic styling.
#include "font_match.h"

#include <cstdio>

namespace {

const char kFontFolder[] = "/fonts/";
// GDI weights are the OpenType weight classes: 600 (semibold) and above take the bold face.
constexpr int kBoldFrom = 600;

} // namespace

bool DxMatchFace(const DxFontDescription &description, DxFaceMatch *match)
{
    const bool bold = description.weight >= kBoldFrom;
    const char *style = bold && description.italic ? "BoldItalic"
                        : bold                     ? "Bold"
                        : description.italic       ? "Italic"
                                                   : "Regular";
    const std::string path = std::string(kFontFolder) + "LiberationSans-" + style + ".ttf";
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::fclose(file);
    *match = DxFaceMatch();
    match->path = path;
    return true;
}
