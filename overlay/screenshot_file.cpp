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
