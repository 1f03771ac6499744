// SPDX-License-Identifier: MIT
// The platform's 8-bit text read as UTF-8, the same way for the font's glyphs and the dialogs.
#include "platform/win32/win32_export.h"

#include <string_view>

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool Continues(std::uint8_t byte, std::uint8_t low = 0x80, std::uint8_t high = 0xBF)
{
    return byte >= low && byte <= high;
}

} // namespace

std::uint32_t WinNextCharacter(const char *text, std::size_t length, std::size_t *at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte((*at)++);
    if (lead < 0x80)
        return lead;
    int more = 0;
    std::uint32_t value = 0;
    // The second byte's range also rules out overlong forms, surrogates and values past U+10FFFF.
    std::uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < more; ++i) {
        if (*at >= length || !Continues(byte(*at), low, high))
            return kReplacement;
        value = value << 6 | (byte((*at)++) & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    return value;
}

std::string WinWellFormedText(const char *text)
{
    std::string out;
    const std::string_view in(text);
    std::size_t at = 0;
    while (at < in.size()) {
        const std::size_t start = at;
        if (WinNextCharacter(in.data(), in.size(), &at) == kReplacement &&
            in.compare(start, at - start, "\xEF\xBF\xBD") != 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(in, start, at - start);
    }
    return out;
}
