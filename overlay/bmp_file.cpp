// SPDX-License-Identifier: MIT
#include "overlay/bmp_file.h"

#include <cstddef>
#include <cstring>
#include <limits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

void Put16(std::uint8_t *at, std::uint16_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t *at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels a step with one byte shuffle: a screenshot's conversion is most of its time after
// the write itself. Every 16-byte store also covers the next pixel and a byte of the one after,
// which later steps overwrite, so a step runs only while those stay inside the row.
__attribute__((target("ssse3"))) std::uint32_t
BmpConvertSsse3(const std::uint8_t *source, std::uint8_t *target, std::uint32_t width)
{
    const __m128i dropAlpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    std::uint32_t j = 0;
    for (; j + 6 <= width; j += 4) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + 4 * j));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(target + 3 * j),
                         _mm_shuffle_epi8(four, dropAlpha));
    }
    return j;
}

// The pixels converted at the start of the row; the rest are left to the plain loop.
std::uint32_t BmpConvertFast(const std::uint8_t *source, std::uint8_t *target, std::uint32_t width)
{
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    return ssse3 ? BmpConvertSsse3(source, target, width) : 0;
}
#else
std::uint32_t BmpConvertFast(const std::uint8_t *, std::uint8_t *, std::uint32_t)
{
    return 0;
}
#endif

} // namespace

bool BmpMeasure(std::uint32_t width, std::uint32_t height, std::uint32_t *rowLength,
                std::uint32_t *imageSize)
{
    // The header stores width and height as signed numbers: past 2^31 - 1 they would read as
    // negative, and a negative height turns the rows top-down.
    const std::uint32_t largestSide = std::numeric_limits<std::int32_t>::max();
    if (width > largestSide || height > largestSide)
        return false;
    const std::uint64_t row = (3ull * width + 3ull) & ~3ull;
    const std::uint64_t headers = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
    const std::uint64_t largestImage = std::numeric_limits<std::uint32_t>::max() - headers;
    // Divided rather than multiplied: row x height may pass 64 bits and wrap to a small size. A
    // row must fit on its own too, also in an image without rows.
    if (row > largestImage || (height != 0 && row > largestImage / height))
        return false;
    const std::uint64_t image = row * height;
    *rowLength = static_cast<std::uint32_t>(row);
    *imageSize = static_cast<std::uint32_t>(image);
    return true;
}

void BmpFillHeaders(std::uint32_t width, std::uint32_t height, std::uint32_t imageSize,
                    std::uint8_t fileHeader[kBmpFileHeaderBytes],
                    std::uint8_t infoHeader[kBmpInfoHeaderBytes])
{
    const std::uint32_t offBits = kBmpFileHeaderBytes + kBmpInfoHeaderBytes;
    std::memset(fileHeader, 0, kBmpFileHeaderBytes);
    Put16(fileHeader + 0, 0x4D42);
    Put32(fileHeader + 2, offBits + imageSize);
    Put32(fileHeader + 10, offBits);

    std::memset(infoHeader, 0, kBmpInfoHeaderBytes);
    Put32(infoHeader + 0, kBmpInfoHeaderBytes);
    Put32(infoHeader + 4, width);
    Put32(infoHeader + 8, height);
    Put16(infoHeader + 12, 1);
    Put16(infoHeader + 14, 24);
    Put32(infoHeader + 20, imageSize);
}

void BmpConvertRows(const std::uint8_t *bits, std::int32_t pitch, std::uint32_t width,
                    std::uint32_t height, std::uint32_t rowLength, std::uint8_t *out)
{
    for (std::uint32_t i = 0; i < height; ++i) {
        const std::uint8_t *source = bits + static_cast<std::ptrdiff_t>(height - 1 - i) * pitch;
        std::uint8_t *target = out + static_cast<std::size_t>(i) * rowLength;
        std::uint32_t j = BmpConvertFast(source, target, width);
        // Each pixel but the last as one 4-byte copy whose fourth byte the next pixel overwrites:
        // the same bytes as three copies, in a third of the stores.
        for (; j + 1 < width; ++j)
            std::memcpy(target + 3 * j, source + 4 * j, 4);
        for (; j < width; ++j) {
            target[3 * j + 0] = source[4 * j + 0];
            target[3 * j + 1] = source[4 * j + 1];
            target[3 * j + 2] = source[4 * j + 2];
        }
        std::memset(target + 3 * static_cast<std::size_t>(width), 0,
                    rowLength - 3 * static_cast<std::size_t>(width));
    }
}
