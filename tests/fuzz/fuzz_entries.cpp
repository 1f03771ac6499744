// SPDX-License-Identifier: MIT
#include "fuzz_entries.h"

#include "app/settings.h"
#include "jpeg_decode.h"
#include "overlay/bmp_file.h"
#include "texture_mips.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <vector>

namespace {

// The largest texture side of the devices the program runs on (Mesa's llvmpipe among them).
constexpr int kLargestTexture = 16384;

void Check(bool holds, const char *rule)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz: broken rule: %s\n", rule);
    std::abort();
}

// A private working directory with a data/ folder, entered once and removed at exit.
class SettingsScratch {
  public:
    SettingsScratch()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvane-fuzz-XXXXXX").string();
        Check(mkdtemp(pattern.data()) != nullptr, "a scratch directory can be made");
        m_path = pattern;
        std::filesystem::create_directory(m_path + "/data");
        Check(chdir(m_path.c_str()) == 0, "the scratch directory can be entered");
    }
    ~SettingsScratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }

  private:
    std::string m_path;
};

// What the C library makes of a setting's value, as a reference: a sign and digits, held at the
// int32 limits; 0 without a leading digit.
std::int32_t ReferenceNumber(const char *text)
{
    const char *digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (*digits < '0' || *digits > '9')
        return 0;
    const long long wide = std::strtoll(text, nullptr, 10);
    return static_cast<std::int32_t>(std::clamp<long long>(
        wide, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

bool ScanDrops(char c)
{
    return c == ' ' || c == '\t' || c == '=' || c == '\n' || c == '/';
}

std::uint32_t Get32(const std::uint8_t *at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}

std::uint16_t Get16(const std::uint8_t *at)
{
    return static_cast<std::uint16_t>(at[0] | at[1] << 8);
}

} // namespace

void FuzzSettingsFile(const std::uint8_t *data, std::size_t size)
{
    static SettingsScratch scratch;
    std::FILE *file = std::fopen("data/init.txt", "wb");
    Check(file != nullptr, "data/init.txt can be written");
    Check(size == 0 || std::fwrite(data, 1, size, file) == size,
          "data/init.txt takes the whole input");
    std::fclose(file);

    // Line by line: pieces of 1 to 99 bytes up to the end, keys and values without what the scan
    // drops, and values read as numbers as the C library reads them.
    file = std::fopen("data/init.txt", "rb");
    Check(file != nullptr, "data/init.txt can be read");
    char line[100];
    char key[100];
    char value[100];
    long offset = 0;
    while (ReadSettingLine(line, file, key, value, 100)) {
        const long now = std::ftell(file);
        Check(now > offset && now - offset <= 99, "a piece is 1 to 99 bytes");
        offset = now;
        Check(std::strlen(key) + std::strlen(value) <= std::strlen(line),
              "key and value come from the line");
        Check(std::none_of(key, key + std::strlen(key), ScanDrops),
              "the key holds no dropped byte");
        Check(std::none_of(value, value + std::strlen(value), ScanDrops),
              "the value holds no dropped byte");
        Check(ParseSettingNumber(value) == ReferenceNumber(value),
              "a value's number is the C library's, held at the int32 limits");
    }
    Check(offset == static_cast<long>(size), "the reader reaches the end of the file");
    Check(line[0] == '\0', "the line is empty at the end");
    std::fclose(file);

    g_settings = AppSettings();
    const bool ask = LoadSettings();
    Check(g_settings.width != 0 && g_settings.height != 0 && g_settings.colorbit != 0,
          "width, height and colour depth are never 0");
    Check(g_settings.fullscreen <= 1 && (g_settings.english == 0 || g_settings.english == 1) &&
              (g_settings.synchronization == 0 || g_settings.synchronization == 1),
          "the flags are 0 or 1");
    Check(!ask || (size > 0 && (std::memchr(data, 'm', size) || std::memchr(data, 'M', size))),
          "the question is asked only for a value starting with m");
}

void FuzzJpegFile(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return; // fmemopen takes no empty buffer; the texture loader's tests read an empty file
    std::FILE *file = fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    Check(file != nullptr, "the input can be read as a file");
    DxRgbImage image;
    std::string why;
    const bool decoded = DxDecodeJpeg(file, kLargestTexture, &image, &why);
    std::fclose(file);
    if (!decoded) {
        Check(!why.empty(), "a failure says why");
        Check(image.rgb.empty() && image.rgb.capacity() == 0, "a failure keeps no pixels");
        return;
    }
    Check(image.width >= 1 && image.width <= kLargestTexture && image.height >= 1 &&
              image.height <= kLargestTexture,
          "a decoded image fits the largest texture");
    Check(image.rgb.size() == std::size_t(image.width) * image.height * 3,
          "a decoded image holds 3 bytes a pixel");

    std::uint8_t low[3] = {255, 255, 255};
    std::uint8_t high[3] = {0, 0, 0};
    for (std::size_t i = 0; i < image.rgb.size(); ++i) {
        low[i % 3] = std::min(low[i % 3], image.rgb[i]);
        high[i % 3] = std::max(high[i % 3], image.rgb[i]);
    }
    std::vector<GlTextureLevel> levels;
    levels.push_back({image.width, image.height, std::move(image.rgb)});
    const int count = DxFullMipCount(levels[0].width, levels[0].height);
    DxBuildMipChain(&levels, count);
    Check(static_cast<int>(levels.size()) == count, "the chain has every level");
    for (std::size_t i = 1; i < levels.size(); ++i) {
        Check(levels[i].width == std::max(1, levels[i - 1].width / 2) &&
                  levels[i].height == std::max(1, levels[i - 1].height / 2),
              "each level halves the one before");
        Check(levels[i].rgb.size() == std::size_t(levels[i].width) * levels[i].height * 3,
              "each level holds 3 bytes a pixel");
    }
    const GlTextureLevel &last = levels.back();
    Check(last.width == 1 && last.height == 1, "the chain ends at 1 x 1");
    for (int c = 0; c < 3; ++c)
        Check(last.rgb[c] >= low[c] && last.rgb[c] <= high[c],
              "the last level's colour lies within the image's");
}

void FuzzBmpLayout(const std::uint8_t *data, std::size_t size)
{
    if (size < 9)
        return;
    const std::uint32_t width = Get32(data);
    const std::uint32_t height = Get32(data + 4);
    const std::uint32_t extra = data[8] % 8; // pixels of slack at the end of a surface row
    const std::uint8_t *samples = data + 9;
    const std::size_t sampleCount = size - 9;

    // The sizes in 128 bits, where nothing wraps.
    const unsigned __int128 row =
        (3 * static_cast<unsigned __int128>(width) + 3) & ~static_cast<unsigned __int128>(3);
    const unsigned __int128 image = row * height;
    const unsigned __int128 limit = std::numeric_limits<std::uint32_t>::max() - 54;
    const bool fits = row <= limit && image <= limit && width <= std::uint32_t(INT32_MAX) &&
                      height <= std::uint32_t(INT32_MAX);
    std::uint32_t rowLength = 0;
    std::uint32_t imageSize = 0;
    const bool measured = BmpMeasure(width, height, &rowLength, &imageSize);
    Check(measured == fits, "a layout is refused exactly when the format cannot hold it");
    if (!measured)
        return;
    Check(rowLength == row && imageSize == image, "row length and image size are exact");

    std::uint8_t fileHeader[kBmpFileHeaderBytes];
    std::uint8_t infoHeader[kBmpInfoHeaderBytes];
    BmpFillHeaders(width, height, imageSize, fileHeader, infoHeader);
    Check(fileHeader[0] == 'B' && fileHeader[1] == 'M', "the file starts with BM");
    Check(Get32(fileHeader + 2) == 54 + imageSize, "bfSize is the file's length");
    Check(Get32(fileHeader + 6) == 0 && Get32(fileHeader + 10) == 54, "pixels start at 54");
    Check(Get32(infoHeader) == 40 && Get32(infoHeader + 4) == width &&
              Get32(infoHeader + 8) == height && Get16(infoHeader + 12) == 1 &&
              Get16(infoHeader + 14) == 24 && Get32(infoHeader + 16) == 0 &&
              Get32(infoHeader + 20) == imageSize,
          "the info header describes the image");

    // Rows only for surfaces small enough to make here.
    if (width == 0 || height == 0 || std::uint64_t(width + extra) * height > (1u << 16) ||
        sampleCount == 0)
        return;
    const std::int32_t pitch = static_cast<std::int32_t>(4 * (width + extra));
    std::vector<std::uint8_t> surface(std::size_t(pitch) * height);
    for (std::size_t i = 0; i < surface.size(); ++i)
        surface[i] = samples[i % sampleCount];
    std::vector<std::uint8_t> rows(imageSize, 0xA5);
    BmpConvertRows(surface.data(), pitch, width, height, rowLength, rows.data());
    for (std::uint32_t i = 0; i < height; ++i) {
        const std::uint8_t *source = surface.data() + std::size_t(height - 1 - i) * pitch;
        const std::uint8_t *target = rows.data() + std::size_t(i) * rowLength;
        for (std::uint32_t j = 0; j < width; ++j)
            Check(std::memcmp(target + 3 * j, source + 4 * j, 3) == 0,
                  "a file row holds the surface row from the bottom, blue, green, red");
        for (std::uint32_t k = 3 * width; k < rowLength; ++k)
            Check(target[k] == 0, "a row's padding is zero");
    }
}

FuzzEntry FuzzFindEntry(const std::string &target)
{
    if (target == "settings")
        return FuzzSettingsFile;
    if (target == "jpeg")
        return FuzzJpegFile;
    if (target == "bmp")
        return FuzzBmpLayout;
    return nullptr;
}
