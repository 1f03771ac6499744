// SPDX-License-Identifier: MIT
#include "overlay/screenshot_file.h"

#include <bitset>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr int kScreenshotNames = 999; // screen000.bmp to screen998.bmp

// The number n of a name "screenNNN.bmp" of the series, or -1.
int ScreenshotNumber(const std::string &name)
{
    if (name.size() != 13 || name.compare(0, 6, "screen") != 0 || name.compare(9, 4, ".bmp") != 0)
        return -1;
    int n = 0;
    for (std::size_t i = 6; i < 9; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        n = n * 10 + (name[i] - '0');
    }
    return n < kScreenshotNames ? n : -1;
}

// The names the working directory holds, from one reading of it. Trying every name in turn
// costs one failed creation per screenshot already there, so holding F12 made each capture slower
// than the last. A directory that cannot be read gives no names, and every name is tried.
std::bitset<kScreenshotNames> TakenScreenshotNames()
{
    std::bitset<kScreenshotNames> taken;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end;
         entry.increment(error)) {
        const int n = ScreenshotNumber(entry->path().filename().native());
        if (n >= 0)
            taken.set(static_cast<std::size_t>(n));
    }
    return taken;
}

} // namespace

std::FILE *CreateScreenshotFile(char name[kScreenshotNameSize])
{
    const std::bitset<kScreenshotNames> taken = TakenScreenshotNames();
    for (int n = 0; n < kScreenshotNames; ++n) {
        if (taken.test(static_cast<std::size_t>(n)))
            continue;
        std::snprintf(name, kScreenshotNameSize, "screen%03d.bmp", n);
        // "x": create or fail, never open what is already there (a link included), also when it
        // came after the directory was read.
        errno = 0;
        std::FILE *file = std::fopen(name, "wbx");
        if (file)
            return file;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool WriteScreenshotFile(std::FILE *file, const char *name, const std::uint8_t *fileHeader,
                         std::size_t fileHeaderSize, const std::uint8_t *infoHeader,
                         std::size_t infoHeaderSize, const std::uint8_t *pixels,
                         std::size_t pixelSize)
{
    bool written = std::fwrite(fileHeader, 1, fileHeaderSize, file) == fileHeaderSize &&
                   std::fwrite(infoHeader, 1, infoHeaderSize, file) == infoHeaderSize &&
                   std::fwrite(pixels, 1, pixelSize, file) == pixelSize;
    // The close flushes the buffered tail, so it can fail too (a full disk).
    bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    std::remove(name);
    return false;
}
