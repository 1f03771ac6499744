// SPDX-License-Identifier: MIT
// The page's process entry. Settings in the page's address (?width=640&fullscreen=m), of the keys
// the system reads, take the place of their lines in data/init.txt; then the system's WinMain runs
// as the Windows loader would, and the page hears when it has ended. The lines are read with the
// system's own settings reader, so a line's key is what the program takes it for.
#include "app/settings.h"
#include "platform/win32/win32_export.h"

#include <emscripten.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kSettingsFile[] = "data/init.txt";
// The size the system reads the file's lines with: a longer line comes as pieces, each read as a
// line of its own, by the program and here alike.
constexpr int kLineSize = 100;
constexpr std::size_t kLongestValue = 8;

struct QvModule {
    int unused;
} g_module;

EM_JS(char *, WebAddressQuery, (), {
    var query = String(location.search);
    var size = lengthBytesUTF8(query) + 1;
    var text = _malloc(size);
    stringToUTF8(query, text, size);
    return text;
});

EM_JS(void, WebEnded, (int code), {
    if (Module.qvEnded)
        Module.qvEnded(code);
});

using Setting = std::pair<std::string, std::string>;

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The address's key=value parts with short values of letters and digits, keys in lower case.
std::vector<Setting> AddressSettings(const std::string &query)
{
    std::vector<Setting> settings;
    const std::string parts = query.size() > 1 && query[0] == '?' ? query.substr(1) : query;
    // Split by hand: a string stream would bring the C++ locales into the page, 70 kB of wasm.
    for (std::size_t from = 0; from < parts.size();) {
        std::size_t to = parts.find('&', from);
        if (to == std::string::npos)
            to = parts.size();
        const std::string part = parts.substr(from, to - from);
        from = to + 1;
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string value = part.substr(equals + 1);
        bool plain = !value.empty() && value.size() <= kLongestValue;
        for (char c : value)
            plain = plain && std::isalnum(static_cast<unsigned char>(c));
        if (plain)
            settings.emplace_back(Lower(part.substr(0, equals)), value);
    }
    return settings;
}

// The file's pieces as the system reads them, and the keys it has lines for, in lower case.
bool ReadSettingsFile(std::vector<std::string> *pieces, std::vector<std::string> *keys)
{
    std::FILE *file = std::fopen(kSettingsFile, "rb");
    if (!file)
        return false;
    char line[kLineSize];
    char key[kLineSize];
    char value[kLineSize];
    while (ReadSettingLine(line, file, key, value, kLineSize)) {
        pieces->push_back(line);
        keys->push_back(Lower(key));
    }
    std::fclose(file);
    return true;
}

bool SettingKey(const std::string &key)
{
    for (const char *known : kSettingKeys)
        if (key == known)
            return true;
    return false;
}

bool Contains(const std::vector<std::string> &keys, const std::string &key)
{
    for (const std::string &known : keys)
        if (known == key)
            return true;
    return false;
}

// Only the keys the system reads (kSettingKeys): the address cannot write anything else into the
// settings. Their lines go, and the address's values come at the end.
void ApplyAddressSettings()
{
    char *query = WebAddressQuery();
    const std::vector<Setting> asked = AddressSettings(query ? query : "");
    std::free(query);
    std::vector<std::string> pieces;
    std::vector<std::string> keys;
    if (asked.empty() || !ReadSettingsFile(&pieces, &keys))
        return;
    std::vector<Setting> settings;
    std::vector<std::string> replaced;
    for (const Setting &setting : asked)
        if (SettingKey(setting.first)) {
            settings.push_back(setting);
            replaced.push_back(setting.first);
        }
    if (settings.empty())
        return;
    std::FILE *file = std::fopen(kSettingsFile, "wb");
    if (!file)
        return;
    // A piece that goes ends the line of the one before it, which the program read on its own.
    bool lineOpen = false;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const bool keep = !Contains(replaced, keys[i]);
        if (keep)
            std::fputs(pieces[i].c_str(), file);
        else if (lineOpen)
            std::fputc('\n', file);
        lineOpen = keep && pieces[i].back() != '\n';
    }
    if (lineOpen)
        std::fputc('\n', file);
    std::fputs("// From the page's address:\n", file);
    for (const Setting &setting : settings)
        std::fprintf(file, "%s = %s\n", setting.first.c_str(), setting.second.c_str());
    std::fclose(file);
}

} // namespace

int main(int, char **)
{
    ApplyAddressSettings();
    const int code = WinMain(reinterpret_cast<HINSTANCE>(&g_module), nullptr,
                             const_cast<char *>(""), SW_SHOWNORMAL);
    WinShutdown();
    WebEnded(code);
    return code;
}
