// SPDX-License-Identifier: MIT
// The program's texts, one row a language: the full-screen question, the failure messages, the
// texture message and the help page. g_settings.english chooses the row shown: English's when it
// is nonzero, Slovak's when 0 (the line "language" of data/init.txt and Ctrl+L set it). Every
// text of a language is in its row, so a language more is a row more here and a way to choose it.
// The texts are UTF-8, as the platform takes all its text (platform/win32.h): a letter beyond
// ASCII is written as itself in the source. The shipped rows are ASCII.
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
    // The message boxes' buttons where the host draws them. Both shipped rows keep the English
    // labels the boxes have always had; a row may give its own.
    MessageBoxLabels buttons;
};

enum LanguageRow { kEnglishRow, kSlovakRow };

extern const LanguageTexts kLanguages[2];
// The table the program shows its texts from: kLanguages.
extern const LanguageTexts *g_languages;

// A row of the table.
const LanguageTexts &TextsOf(int row);
// The row of the language selected now.
const LanguageTexts &Texts();

// A message box of the text, with the buttons given (MB_OK, MB_YESNO) labelled in the language
// selected now; its answer.
int ShowMessageBox(HWND owner, const MessageText &shown, UINT buttons);
