// SPDX-License-Identifier: MIT
// The layout of a 24-bit uncompressed BMP file made from a locked A8R8G8B8 surface.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kBmpFileHeaderBytes = 14;
constexpr std::size_t kBmpInfoHeaderBytes = 40;

// Row length (3 bytes a pixel, rounded up to 4) and image size of a width x height image; false
// when the file would not fit the format's 32-bit sizes, or a side its signed 32-bit fields.
bool BmpMeasure(std::uint32_t width, std::uint32_t height, std::uint32_t *rowLength,
                std::uint32_t *imageSize);

// The file header and the info header, little-endian, for rows stored bottom-up.
void BmpFillHeaders(std::uint32_t width, std::uint32_t height, std::uint32_t imageSize,
                    std::uint8_t fileHeader[kBmpFileHeaderBytes],
                    std::uint8_t infoHeader[kBmpInfoHeaderBytes]);

// Turns surface rows (top first, pitch bytes apart, 4 bytes a pixel: blue, green, red, alpha)
// into file rows (bottom first, blue, green, red, zero bytes up to rowLength).
void BmpConvertRows(const std::uint8_t *bits, std::int32_t pitch, std::uint32_t width,
                    std::uint32_t height, std::uint32_t rowLength, std::uint8_t *out);
