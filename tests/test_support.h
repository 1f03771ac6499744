// SPDX-License-Identifier: MIT
// Shared test helper: a scratch working directory.
//
// ScratchDir makes a fresh directory under the system's temporary folder with a data/ folder in
// it (holding a link to the repository's data/mars.JPG unless asked not to), makes it the working
// directory, and on destruction goes back and removes it. Tests that read data/init.txt or run
// the program use it so that the repository's own data/init.txt is never read or written.
#pragma once

#include "app/texts.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// What a path can name besides a plain file; MakeNotAPlainFile puts one at path (the device as a
// link to /dev/zero, which reads zeros without end).
enum class NotAPlainFile { Fifo, Directory, Device };
void MakeNotAPlainFile(const std::string &path, NotAPlainFile kind);
const char *NotAPlainFileName(NotAPlainFile kind);
// Names the kind in test listings instead of dumping its bytes.
inline void PrintTo(NotAPlainFile kind, std::ostream *out)
{
    *out << NotAPlainFileName(kind);
}

// Keeps the named environment variables and, on destruction, puts each back as it was (unset if
// it was), so that a test which points the process at another display or driver leaves the next
// test of the same process the environment it started with.
class SavedEnvironment {
  public:
    explicit SavedEnvironment(std::initializer_list<const char *> names);
    ~SavedEnvironment();
    SavedEnvironment(const SavedEnvironment &) = delete;
    SavedEnvironment &operator=(const SavedEnvironment &) = delete;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

// The letters beyond ASCII that the made-up language writes: each as the source spells it, and
// the character it is.
struct MadeUpLetter {
    const char *text;
    std::uint32_t character;
};
extern const std::vector<MadeUpLetter> kMadeUpLetters;

// A third language, made up and not shipped, as the program's texts while the object lives: row 2,
// with a question, a window-creation message, a help heading and box buttons of its own, and
// English's other texts; the question's caption and the first help row hold every made-up letter.
// The table takes it as it is; the program's flag chooses only English or Slovak, so a test that
// shows it puts it in Slovak's place as well. The boxes' labels go back to English's at the end.
class MadeUpLanguage {
  public:
    static constexpr int kRow = 2;
    enum class Place { ThirdRow, AlsoInSlovaksPlace };
    explicit MadeUpLanguage(Place place = Place::ThirdRow);
    ~MadeUpLanguage();
    MadeUpLanguage(const MadeUpLanguage &) = delete;
    MadeUpLanguage &operator=(const MadeUpLanguage &) = delete;

    // Every made-up letter, one after the other.
    const std::string &Letters() const { return m_letters; }

  private:
    LanguageTexts m_rows[3];
    const LanguageTexts *m_previous;
    std::string m_letters;
    std::string m_caption;
};

// The tests run a second time on the device's OpenGL ES path (QUORVANE_GL=es); there the device
// refuses what ES cannot give and takes its own way where ES lacks a call.
bool OnEsPath();

class ScratchDir {
  public:
    explicit ScratchDir(bool withTexture = true);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    // Writes data/init.txt with exactly these bytes.
    void WriteSettings(const std::string &bytes) const;
    const std::string &Path() const { return m_path; }

  private:
    std::string m_path;
    std::string m_previous;
};
