// SPDX-License-Identifier: MIT
// Decoding a JPEG file into 8-bit RGB with libjpeg-turbo: baseline and progressive; YCbCr, RGB,
// greyscale (spread to RGB), CMYK and YCCK (Adobe's inverted form too). A damaged file fails; the
// library's errors come back here, never ending the process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct DxRgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // width * height * 3 bytes, top row first
};

// False with the reason in *why. Images wider or taller than largest fail before decoding.
bool DxDecodeJpeg(std::FILE *file, int largest, DxRgbImage *image, std::string *why);
