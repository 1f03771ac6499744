// SPDX-License-Identifier: MIT
// The start-up settings, read once from data/init.txt.
#pragma once

#include "platform/crt.h"

#include <cstdint>
#include <cstdio>

struct AppSettings {
    std::int32_t width = 800;
    std::int32_t height = 600;
    std::int32_t colorbit = 16;
    std::uint8_t fullscreen = 1;
    std::int32_t english = 1; // nonzero: every text in English; 0: in Slovak
    std::int32_t synchronization = 0;
    std::int32_t multisample = 0;
};

extern AppSettings g_settings;

// The keys of data/init.txt that LoadSettings reads, in lower case (a file may write them in any
// case): what the page's address may set, and what the shipped file and the manual page describe.
inline constexpr const char *kSettingKeys[] = {
    "fullscreen", "width", "height", "colorbit", "language", "synchronization", "multisample",
};

// Fills g_settings from data/init.txt; true when the full-screen question is to be asked.
bool LoadSettings();

// The number a setting value stands for: an optional sign, then decimal digits; 0 when no digit
// follows. Values beyond the int32 range saturate at its limits.
std::int32_t ParseSettingNumber(const char *text);

// Reads the next line of file into line and splits it into key and value (each size bytes);
// false when nothing could be read any more.
bool ReadSettingLine(char *line, std::FILE *file, char *key, char *value, int size);
