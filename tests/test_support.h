// SPDX-License-Identifier: MIT
// Shared test helper: a scratch working directory.
//
// ScratchDir makes a fresh directory under the system's temporary folder with a data/ folder in
// it (holding a link to the repository's data/mars.JPG unless asked not to), makes it the working
// directory, and on destruction goes back and removes it. Tests that read data/init.txt or run
// the program use it so that the repository's own data/init.txt is never read or written.
#pragma once

#include <ostream>
#include <string>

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
