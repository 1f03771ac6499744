// SPDX-License-Identifier: MIT
// GDI font handles: a record of the description, opened only when a D3DX font is made from it.
#include "font_description.h"
#include "platform/d3dx8.h"
#include "platform/report/report_export.h"

#include <cstring>
#include <unordered_set>

struct QvFont {
    DxFontDescription description;
};

namespace {

// Longest face name GDI accepts (32 bytes with the terminator).
constexpr std::size_t kMaxFaceName = 31;

std::unordered_set<QvFont *> &DxLiveFonts()
{
    static std::unordered_set<QvFont *> fonts;
    return fonts;
}

} // namespace

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outputPrecision,
                  DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR faceName)
{
    if (!faceName || std::strlen(faceName) > kMaxFaceName) {
        ReportOnce("CreateFontA: the face name is missing or longer than 31 characters");
        return nullptr;
    }
    QvFont *font = new QvFont;
    DxFontDescription &d = font->description;
    d.height = height;
    d.width = width;
    d.escapement = escapement;
    d.orientation = orientation;
    d.weight = weight;
    d.italic = italic != 0;
    d.underline = underline != 0;
    d.strikeOut = strikeOut != 0;
    d.charSet = charSet;
    d.outputPrecision = outputPrecision;
    d.clipPrecision = clipPrecision;
    d.quality = quality;
    d.pitchAndFamily = pitchAndFamily;
    d.faceName = faceName;
    DxLiveFonts().insert(font);
    return font;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto it = DxLiveFonts().find(static_cast<QvFont *>(object));
    if (it == DxLiveFonts().end()) {
        ReportOnce("DeleteObject: not a live font handle (fonts are the only GDI objects)");
        return FALSE;
    }
    delete *it;
    DxLiveFonts().erase(it);
    return TRUE;
}

bool DxFontDescriptionOf(HFONT font, DxFontDescription *description)
{
    if (!font || DxLiveFonts().count(font) == 0)
        return false;
    *description = font->description;
    return true;
}
