// SPDX-License-Identifier: MIT
// The settings file: what each kind of file gives in g_settings and whether the full-screen
// question is asked.
#include "app/settings.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <grp.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

// Settings compared whole: the structured binding stops compiling when AppSettings gains a field,
// until it is compared here too.
auto Fields(const AppSettings &s)
{
    const auto &[width, height, colorbit, fullscreen, english, synchronization, multisample] = s;
    return std::make_tuple(width, height, colorbit, int(fullscreen), english, synchronization,
                           multisample);
}

bool operator==(const AppSettings &a, const AppSettings &b)
{
    return Fields(a) == Fields(b);
}

void PrintTo(const AppSettings &s, std::ostream *out)
{
    *out << "{width " << s.width << " height " << s.height << " colorbit " << s.colorbit
         << " fullscreen " << int(s.fullscreen) << " english " << s.english << " synchronization "
         << s.synchronization << " multisample " << s.multisample << "}";
}

namespace {

struct SettingsCase {
    const char *name;
    const char *file; // null: no data/init.txt at all
    AppSettings expected;
    bool ask;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SettingsCase &c, std::ostream *out)
{
    *out << c.name;
}

AppSettings With(std::int32_t width, std::int32_t height, std::int32_t colorbit,
                 std::uint8_t fullscreen, std::int32_t english, std::int32_t synchronization,
                 std::int32_t multisample)
{
    AppSettings s;
    s.width = width;
    s.height = height;
    s.colorbit = colorbit;
    s.fullscreen = fullscreen;
    s.english = english;
    s.synchronization = synchronization;
    s.multisample = multisample;
    return s;
}

const AppSettings kDefaults;

// A line of 99 characters that is all comment, followed on the same line by a setting: the
// setting lands in the second piece that fgets returns and is read.
const std::string kCommentThenSetting = "/" + std::string(98, 'x') + "width=640\n";
// The key fills the first piece, so the value lands in a piece of its own without a key.
const std::string kSplitSetting = std::string(93, ' ') + "width=" + "640\n";

const SettingsCase kCases[] = {
    {"NoFile", nullptr, kDefaults, true},
    {"EmptyFile", "", kDefaults, false},
    {"OnlyCommentsAndUnknownKeys",
     "// comment\n/width=640\n\n   \n\t\ndepth=32\nwidth:640\nwidths=640\n=640\n", kDefaults,
     false},
    {"SpacesAndTabsVanish", "full screen = n\n\twid th=6 40\nhei\tght =\t4 8 0 \n",
     With(640, 480, 16, 0, 1, 0, 0), false},
    {"FurtherEqualsSignsDropped", "width==640\nheight=4=80\n", With(640, 480, 16, 1, 1, 0, 0),
     false},
    {"SlashStartsComment", "width=640/480\n/height=480\ncolorbit=32// deep\n",
     With(640, 600, 32, 1, 1, 0, 0), false},
    {"CarriageReturnLineEnds", "width=640\r\nheight=480\r\nfullscreen=n\r\nlanguage=1\r\n",
     With(640, 480, 16, 0, 0, 0, 0), false},
    {"KeyWithoutEqualsAndCarriageReturnMatchesNothing", "width=1024\r\nwidth\r\n",
     With(1024, 600, 16, 1, 1, 0, 0), false},
    {"KeyWithoutEqualsGivesNumberZeroAndNoLetter",
     "width=1024\nwidth\nfullscreen=n\nfullscreen\nmultisample=4\nmultisample\n",
     With(800, 600, 16, 0, 1, 0, 0), false},
    {"KeysInAnyCase", "WIDTH=1024\nHeight=768\nColorBit=32\nFULLSCREEN=n\nMultiSample=2\n",
     With(1024, 768, 32, 0, 1, 0, 2), false},
    {"UpperCaseLetterValues", "fullscreen=N\nsynchronization=Y\n", With(800, 600, 16, 0, 1, 1, 0),
     false},
    {"LetterAMeansYes", "fullscreen=n\nfullscreen=A\nsynchronization=a\n",
     With(800, 600, 16, 1, 1, 1, 0), false},
    {"WholeWordsByFirstLetter",
     "fullscreen=no\nfullscreen=yes\nsynchronization=Yes\n"
     "synchronization=No\n",
     With(800, 600, 16, 1, 1, 0, 0), false},
    {"OtherLettersChangeNothing",
     "fullscreen=n\nfullscreen=x\nfullscreen=\nsynchronization=y\nsynchronization=m\n"
     "synchronization=M\nsynchronization=\n",
     With(800, 600, 16, 0, 1, 1, 0), false},
    {"UpperCaseMAsks", "fullscreen=M\n", kDefaults, true},
    {"LongLineCommentEndsWithItsPiece", kCommentThenSetting.c_str(), With(640, 600, 16, 1, 1, 0, 0),
     false},
    {"LongLineValueInNextPiece", kSplitSetting.c_str(), kDefaults, false},
    {"LastLineWithoutNewline", "width=640\nheight=480", With(640, 480, 16, 1, 1, 0, 0), false},
    {"QuestionNotTakenBack", "fullscreen=m\nfullscreen=y\n", kDefaults, true},
    {"QuestionStaysAfterNo", "fullscreen=m\nfullscreen=n\n", With(800, 600, 16, 0, 1, 0, 0), true},
    {"LanguageOneIsSlovak", "language=1\n", With(800, 600, 16, 1, 0, 0, 0), false},
    {"LanguageZeroIsEnglish", "language=1\nlanguage=0\n", kDefaults, false},
    {"LanguageTwoChangesNothing", "language=1\nlanguage=2\nlanguage=-1\n",
     With(800, 600, 16, 1, 0, 0, 0), false},
    {"LanguageWordIsZero", "language=1\nlanguage=sk\n", kDefaults, false},
    {"ZeroNumbersGiveDefaults", "width=0\nheight=0\ncolorbit=0\nmultisample=0\n", kDefaults, false},
    {"NonNumbersGiveZero", "width=abc\nheight=-\ncolorbit=+-5\nmultisample=x4\n", kDefaults, false},
    {"NegativeNumbersStay", "width=-640\nheight=-1\ncolorbit=-5\nmultisample=-2\n",
     With(-640, -1, -5, 1, 1, 0, -2), false},
    {"DigitsUntilTheFirstOther", "width=640x480\nheight=+480\ncolorbit=24bit\n",
     With(640, 480, 24, 1, 1, 0, 0), false},
    {"HugeNumbersSaturate",
     "width=99999999999\nheight=-99999999999\nmultisample="
     "123456789012345678901234567890\n",
     With(INT32_MAX, INT32_MIN, 16, 1, 1, 0, INT32_MAX), false},
    {"NumbersAtTheLimits",
     "width=2147483647\nheight=-2147483648\ncolorbit=2147483648\n"
     "multisample=-2147483649\n",
     With(INT32_MAX, INT32_MIN, INT32_MAX, 1, 1, 0, INT32_MIN), false},
    {"LaterLineWins", "width=640\nwidth=1024\ncolorbit=24\ncolorbit=32\n",
     With(1024, 600, 32, 1, 1, 0, 0), false},
};

class SettingsFile : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, LoadsIntoSettings)
{
    const SettingsCase &c = GetParam();
    ScratchDir dir(false);
    if (c.file != nullptr)
        dir.WriteSettings(c.file);
    g_settings = AppSettings();

    EXPECT_EQ(LoadSettings(), c.ask);
    EXPECT_EQ(g_settings, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFile, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SettingsCase> &info) {
                             return std::string(info.param.name);
                         });

// A FIFO with no writer, a directory or a device where the file should be: the reading neither
// waits nor goes on without end, and the program starts as without the file; standard error says
// why.
class SettingsNotAPlainFile : public ::testing::TestWithParam<NotAPlainFile> {};

TEST_P(SettingsNotAPlainFile, CountsAsNoFile)
{
    ScratchDir dir(false);
    MakeNotAPlainFile(dir.Path() + "/data/init.txt", GetParam());
    g_settings = AppSettings();

    testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadSettings());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("data/init.txt is a"), std::string::npos) << said;
    EXPECT_NE(said.find("not a plain file"), std::string::npos) << said;
    EXPECT_EQ(g_settings, kDefaults);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SettingsNotAPlainFile,
                         ::testing::Values(NotAPlainFile::Directory, NotAPlainFile::Device,
                                           NotAPlainFile::Fifo),
                         [](const ::testing::TestParamInfo<NotAPlainFile> &info) {
                             return std::string(NotAPlainFileName(info.param));
                         });

// A file that is there but cannot be read (mode 000, another user's): the program starts as
// without it and standard error says why. Read as a user without root's override of the mode.
TEST(SettingsUnreadable, CountsAsNoFileAndSaysWhy)
{
    ScratchDir dir(false);
    dir.WriteSettings("fullscreen = n\nwidth = 1024\n");
    ASSERT_EQ(chmod("data/init.txt", 0), 0);
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod("data", 0755), 0);
    EXPECT_EXIT(
        {
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                 setresuid(65534, 65534, 65534) != 0))
                _exit(2);
            g_settings = AppSettings();
            const bool ask = LoadSettings();
            _exit(ask && g_settings.width == kDefaults.width &&
                          g_settings.fullscreen == kDefaults.fullscreen
                      ? 0
                      : 1);
        },
        testing::ExitedWithCode(0),
        "^quorvane: data/init.txt cannot be opened \\(Permission denied\\): not opened\n$");
}

// The shipped file: every line is read in one piece, so no comment spills into a setting, and it
// gives what its comments and the README promise.
TEST(ShippedSettings, EveryLineFitsOnePieceAndGivesTheDocumentedStart)
{
    std::FILE *shipped = std::fopen(QV_SOURCE_DIR "/data/init.txt", "rb");
    ASSERT_NE(shipped, nullptr);
    std::string bytes;
    for (int c; (c = std::fgetc(shipped)) != EOF;)
        bytes.push_back(static_cast<char>(c));
    std::fclose(shipped);
    std::size_t number = 1;
    for (std::size_t start = 0; start < bytes.size(); ++number) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        EXPECT_LE(end - start, 99u) << "line " << number;
        start = end + 1;
    }

    ScratchDir dir(false);
    dir.WriteSettings(bytes);
    g_settings = AppSettings();
    EXPECT_FALSE(LoadSettings());
    EXPECT_EQ(g_settings, With(800, 600, 32, 0, 1, 0, 0));

    // It sets each key the program reads, and no other.
    std::vector<std::string> keys;
    char line[100], key[100], value[100];
    std::FILE *file = std::fopen(QV_SOURCE_DIR "/data/init.txt", "rb");
    ASSERT_NE(file, nullptr);
    while (ReadSettingLine(line, file, key, value, 100))
        if (key[0] != '\0')
            keys.push_back(_strlwr(key));
    std::fclose(file);
    for (const char *known : kSettingKeys)
        EXPECT_EQ(std::count(keys.begin(), keys.end(), known), 1) << known;
    EXPECT_EQ(keys.size(), std::size(kSettingKeys));
}

// The system's list of keys is the one LoadSettings reads: a line of each listed key changes the
// settings, a line of any other key none.
TEST(SettingKeys, EachListedKeyIsReadAndNoOtherIs)
{
    const std::pair<const char *, const char *> lines[] = {
        {"fullscreen", "fullscreen = n\n"},   {"width", "width = 640\n"},
        {"height", "height = 480\n"},         {"colorbit", "colorbit = 24\n"},
        {"language", "language = 1\n"},       {"synchronization", "synchronization = y\n"},
        {"multisample", "multisample = 2\n"},
    };
    for (const char *known : kSettingKeys) {
        SCOPED_TRACE(known);
        const auto found = std::find_if(std::begin(lines), std::end(lines), [&](const auto &l) {
            return std::string(l.first) == known;
        });
        ASSERT_NE(found, std::end(lines)) << "a listed key without a line here";
        ScratchDir dir(false);
        dir.WriteSettings(found->second);
        g_settings = AppSettings();
        LoadSettings();
        EXPECT_FALSE(g_settings == kDefaults);
    }
    for (const char *other : {"depth = 8\n", "frame_rate = 2\n", "widths = 640\n"}) {
        SCOPED_TRACE(other);
        ScratchDir dir(false);
        dir.WriteSettings(other);
        g_settings = AppSettings();
        LoadSettings();
        EXPECT_EQ(g_settings, kDefaults);
    }
}

// The reader's own contract: a line without '=' still counts as read; at the end of the file it
// reports false and leaves the line empty.
TEST(ReadSettingLine, ReportsTheEndOfTheFile)
{
    std::FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fputs("Key\r\n", file);
    std::rewind(file);

    char line[100];
    char key[100];
    char value[100] = "stale";
    ASSERT_TRUE(ReadSettingLine(line, file, key, value, 100));
    EXPECT_STREQ(line, "Key\r\n");
    EXPECT_STREQ(key, "Key\r");
    EXPECT_STREQ(value, "");

    EXPECT_FALSE(ReadSettingLine(line, file, key, value, 100));
    EXPECT_STREQ(line, "");
    std::fclose(file);
}

} // namespace
