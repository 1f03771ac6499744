// The page's entry. Settings in the page's address (?width=640&fullscreen=m) take the place of
// their lines in data/init.txt; then the system's WinMain runs as the Windows loader would, and
// the page hears when it has ended.
#include "platform/win32/win_host.h"

#include <emscripten.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const char kSettingsFile[] = "data/init.txt";
// The settings the address may give, and the longest value taken.
const char *const kSettingKeys[] = {"fullscreen", "width",           "height",     "colorbit",
                                    "language",   "synchronization", "multisample"};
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

std::string Lower(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool KnownKey(const std::string &key)
{
    for (const char *known : kSettingKeys)
        if (key == known)
            return true;
    return false;
}

// Only known keys with short values of letters and digits: the address cannot write anything
// else into the settings.
std::vector<std::pair<std::string, std::string>> WebSettingsOf(const std::string &query)
{
    std::vector<std::pair<std::string, std::string>> settings;
    std::istringstream parts(query.size() > 1 && query[0] == '?' ? query.substr(1) : query);
    std::string part;
    while (std::getline(parts, part, '&')) {
        const std::size_t equals = part.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = Lower(part.substr(0, equals));
        const std::string value = part.substr(equals + 1);
        bool plain = !value.empty() && value.size() <= kLongestValue;
        for (char c : value)
            plain = plain && std::isalnum(static_cast<unsigned char>(c));
        if (KnownKey(key) && plain)
            settings.emplace_back(key, value);
    }
    return settings;
}

// The key of a settings line as the program reads it: blanks dropped, up to '=', any case.
std::string KeyOfLine(const std::string &line)
{
    std::string key;
    for (char c : line) {
        if (c == '=' || c == '/')
            break;
        if (c != ' ' && c != '\t' && c != '\r')
            key += c;
    }
    return line.find('=') == std::string::npos ? std::string() : Lower(key);
}

void ApplyAddressSettings()
{
    char *query = WebAddressQuery();
    const auto settings = WebSettingsOf(query ? query : "");
    std::free(query);
    if (settings.empty())
        return;
    std::vector<std::string> lines;
    {
        std::ifstream in(kSettingsFile);
        std::string line;
        while (std::getline(in, line)) {
            bool replaced = false;
            for (const auto &setting : settings)
                replaced = replaced || KeyOfLine(line) == setting.first;
            if (!replaced)
                lines.push_back(line);
        }
    }
    std::ofstream out(kSettingsFile, std::ios::trunc);
    for (const std::string &line : lines)
        out << line << '\n';
    out << "// From the page's address:\n";
    for (const auto &setting : settings)
        out << setting.first << " = " << setting.second << '\n';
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
