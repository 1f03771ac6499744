// SPDX-License-Identifier: MIT
#include "test_support.h"

#include "app/settings.h"
#include "app/texts.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "scene/scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts with the system's globals as a new process has them: a program run by an
// earlier test of the same process leaves its keys (Escape is read and never cleared), settings,
// spin and failure flag behind, and the next run would end at its first frame.
class FreshProgramState : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        g_keys = KeyState{};
        g_active = 1;
        g_settings = AppSettings();
        g_hInstance = nullptr;
        g_initFailed = 0;
        g_spinAngle = 0.0f;
    }
};

const bool g_freshProgramState = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProgramState);
    return true;
}();

} // namespace

// Slovak's letters, capitals among them, and signs of three bytes; all in the overlay's face.
const std::vector<MadeUpLetter> kMadeUpLetters = {
    {"á", 0xE1},  {"ä", 0xE4},   {"č", 0x10D},  {"ď", 0x10F}, {"é", 0xE9},  {"í", 0xED},
    {"ĺ", 0x13A}, {"ľ", 0x13E},  {"ň", 0x148},  {"ô", 0xF4},  {"ŕ", 0x155}, {"š", 0x161},
    {"ť", 0x165}, {"ú", 0xFA},   {"ý", 0xFD},   {"ž", 0x17E}, {"Á", 0xC1},  {"Č", 0x10C},
    {"Ž", 0x17D}, {"€", 0x20AC}, {"–", 0x2013}, {"Ω", 0x3A9},
};

MadeUpLanguage::MadeUpLanguage(Place place)
    : m_rows{kLanguages[kEnglishRow], kLanguages[kSlovakRow], kLanguages[kEnglishRow]},
      m_previous(g_languages)
{
    for (const MadeUpLetter &letter : kMadeUpLetters)
        m_letters += letter.text;
    m_caption = "Initium (F4 mutat) " + m_letters;
    LanguageTexts &row = m_rows[kRow];
    row.question = {"Plenum?", m_caption.c_str(), MB_ICONQUESTION};
    row.messages[kNoWindow] = {"Fenestra nulla.", "ERRATUM", MB_ICONEXCLAMATION};
    row.help[0] = m_letters.c_str();
    row.help[2] = "Claves:"; // the heading
    row.buttons = {"Dobre", "Zrušiť", "Áno", "Ňie"};
    if (place == Place::AlsoInSlovaksPlace)
        m_rows[kSlovakRow] = row;
    g_languages = m_rows;
}

MadeUpLanguage::~MadeUpLanguage()
{
    g_languages = m_previous;
    SetMessageBoxLabels(nullptr);
}

SavedEnvironment::SavedEnvironment(std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        const char *value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
}

SavedEnvironment::~SavedEnvironment()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

ScratchDir::ScratchDir(bool withTexture)
{
    m_previous = std::filesystem::current_path().string();
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a scratch directory";
        return;
    }
    m_path = pattern;
    std::filesystem::create_directory(m_path + "/data");
    if (withTexture)
        std::filesystem::create_symlink(QV_SOURCE_DIR "/data/mars.JPG", m_path + "/data/mars.JPG");
    if (chdir(m_path.c_str()) != 0)
        ADD_FAILURE() << "cannot enter " << m_path;
}

ScratchDir::~ScratchDir()
{
    if (chdir(m_previous.c_str()) != 0)
        ADD_FAILURE() << "cannot go back to " << m_previous;
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

void ScratchDir::WriteSettings(const std::string &bytes) const
{
    std::ofstream file(m_path + "/data/init.txt", std::ios::binary);
    file << bytes;
}

void MakeNotAPlainFile(const std::string &path, NotAPlainFile kind)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    switch (kind) {
    case NotAPlainFile::Fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
        break;
    case NotAPlainFile::Directory:
        ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
        break;
    case NotAPlainFile::Device:
        std::filesystem::create_symlink("/dev/zero", path);
        break;
    }
}

const char *NotAPlainFileName(NotAPlainFile kind)
{
    switch (kind) {
    case NotAPlainFile::Fifo:
        return "Fifo";
    case NotAPlainFile::Directory:
        return "Directory";
    case NotAPlainFile::Device:
        return "Device";
    }
    return "";
}

bool OnEsPath()
{
    const char *asked = std::getenv("QUORVANE_GL");
    return asked && std::string(asked) == "es";
}
