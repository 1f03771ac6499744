// SPDX-License-Identifier: MIT
// The screenshot files screen000.bmp to screen998.bmp in the working directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

constexpr std::size_t kScreenshotNameSize = 16;

// Creates the first free name exclusively, so that an existing file is never replaced and a link
// planted under a free name is never followed; name receives it. None when every name is taken
// or the creation fails for another reason.
std::FILE *CreateScreenshotFile(char name[kScreenshotNameSize]);

// Writes the parts in order and closes the file. When a write or the close fails, the partial
// file is removed and false returned.
bool WriteScreenshotFile(std::FILE *file, const char *name, const std::uint8_t *fileHeader,
                         std::size_t fileHeaderSize, const std::uint8_t *infoHeader,
                         std::size_t infoHeaderSize, const std::uint8_t *pixels,
                         std::size_t pixelSize);
