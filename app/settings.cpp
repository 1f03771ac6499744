// SPDX-License-Identifier: MIT
#include "app/settings.h"

#include <cstdint>
#include <cstring>

AppSettings g_settings;

namespace {

// Letter values: only the first character counts, so whole words (yes, no) may be written.
bool IsYes(char c)
{
    return c == 'A' || c == 'a' || c == 'Y' || c == 'y';
}
bool IsNo(char c)
{
    return c == 'N' || c == 'n';
}
bool IsAsk(char c)
{
    return c == 'M' || c == 'm';
}

} // namespace

std::int32_t ParseSettingNumber(const char *text)
{
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
    }
    // The magnitude is held in 64 bits and capped at the limit of its sign, so it cannot overflow.
    const std::int64_t limit = negative ? -std::int64_t(INT32_MIN) : INT32_MAX;
    std::int64_t magnitude = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        magnitude = magnitude * 10 + (*text - '0');
        if (magnitude > limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

bool ReadSettingLine(char *line, std::FILE *file, char *key, char *value, int size)
{
    // A buffer of one byte cannot take a character, and fgets would then never report the end.
    if (size < 2 || std::fgets(line, size, file) == nullptr) {
        if (size > 0)
            line[0] = '\0';
        return false;
    }
    int keyLength = 0;
    int valueLength = 0;
    bool inValue = false;
    for (const char *c = line; *c != '\0'; ++c) {
        if (*c == ' ' || *c == '\t')
            continue;
        if (*c == '=') {
            inValue = true;
            continue;
        }
        if (*c == '\n' || *c == '/')
            break;
        if (inValue)
            value[valueLength++] = *c;
        else
            key[keyLength++] = *c;
    }
    key[keyLength] = '\0';
    value[valueLength] = '\0';
    return true;
}

bool LoadSettings()
{
    std::FILE *file = nullptr;
    if (fopen_s(&file, "data/init.txt", "rb") != 0)
        return true;

    bool ask = false;
    char line[100];
    char key[100];
    char value[100];
    while (ReadSettingLine(line, file, key, value, 100)) {
        const std::int32_t number = ParseSettingNumber(value);
        _strlwr(key);
        if (std::strcmp(key, "width") == 0) {
            g_settings.width = number;
        } else if (std::strcmp(key, "height") == 0) {
            g_settings.height = number;
        } else if (std::strcmp(key, "colorbit") == 0) {
            g_settings.colorbit = number;
        } else if (std::strcmp(key, "fullscreen") == 0) {
            if (IsYes(value[0]))
                g_settings.fullscreen = 1;
            else if (IsNo(value[0]))
                g_settings.fullscreen = 0;
            else if (IsAsk(value[0]))
                ask = true;
        } else if (std::strcmp(key, "language") == 0) {
            if (number == 0)
                g_settings.english = 1;
            else if (number == 1)
                g_settings.english = 0;
        } else if (std::strcmp(key, "synchronization") == 0) {
            if (IsYes(value[0]))
                g_settings.synchronization = 1;
            else if (IsNo(value[0]))
                g_settings.synchronization = 0;
        } else if (std::strcmp(key, "multisample") == 0) {
            g_settings.multisample = number;
        }
    }
    std::fclose(file);

    if (g_settings.width == 0)
        g_settings.width = 800;
    if (g_settings.height == 0)
        g_settings.height = 600;
    if (g_settings.colorbit == 0)
        g_settings.colorbit = 16;
    return ask;
}
