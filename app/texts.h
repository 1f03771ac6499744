// SPDX-License-Identifier: MIT
// The program's texts, one row a language: the full-screen question, the failure messages, the
// texture message and the help page. g_settings.english chooses the row shown: English's when it
// is nonzero, Slovak's when 0 (the line "language" of data/init.txt and Ctrl+L set it). Every
// text of a language is in its row, so a language more is a row more here and a way to choose it.
// The bytes are 8-bit text as the platform takes it (platform/win32.h).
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

enum LanguageRow { kEnglishRow, kSlovakRow };

extern const LanguageTexts kLanguages[2];
// The table the program shows its texts from: kLanguages.
extern const LanguageTexts *g_languages;

// A row of the table.
const LanguageTexts &TextsOf(int row);
// The row of the language selected now.
const LanguageTexts &Texts();
