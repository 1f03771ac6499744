// SPDX-License-Identifier: MIT
// The program's texts, one row a language: the full-screen question, the failure messages, the
// texture message and the help page. The row is g_settings.language, the number of the line
// "language" in data/init.txt; Ctrl+L goes on to the next row. A new language is a row of
// kLanguages and its number. The bytes are 8-bit text as the platform takes it (platform/win32.h).
#pragma once

#include "platform/win32.h"

#include <cstdint>

// A message box's text, caption and icon in one language.
struct MessageText {
    const char *text;
    const char *caption;
    UINT icon;
};

enum Message {
    kNoDirect3D,
    kNoClass,
    kNoWindow,
    kNoDisplayMode,
    kNoDevice,
    kNoScene,
    kWindowNotDestroyed,
    kClassNotUnregistered,
    kNoTexture,
    kMessageCount
};

constexpr int kHelpRowCount = 12;

struct LanguageTexts {
    MessageText question;
    MessageText messages[kMessageCount];
    const char *help[kHelpRowCount];
};

extern const LanguageTexts kLanguages[2];
// The table the program shows its texts from: kLanguages.
extern const LanguageTexts *g_languages;
extern std::int32_t g_languageCount;

// The row of the language selected now.
const LanguageTexts &Texts();
