#include "overlay/screenshot_file.h"

#include <cerrno>

std::FILE *CreateScreenshotFile(char name[kScreenshotNameSize])
{
    for (int n = 0; n <= 998; ++n) {
        std::snprintf(name, kScreenshotNameSize, "screen%03d.bmp", n);
        // "x": create or fail, never open what is already there (a link included).
        errno = 0;
        std::FILE *file = std::fopen(name, "wbx");
        if (file)
            return file;
        if (errno != EEXIST)
            return nullptr;
    }
    return nullptr;
}

bool WriteScreenshotFile(std::FILE *file, const char *name, const std::uint8_t *bytes,
                         std::size_t size)
{
    // Unbuffered, the one fwrite is one write of the whole block.
    std::setvbuf(file, nullptr, _IONBF, 0);
    bool written = std::fwrite(bytes, 1, size, file) == size;
    bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    std::remove(name);
    return false;
}
