// SPDX-License-Identifier: MIT
#include "display/display.h"
#include "overlay/bmp_file.h"
#include "overlay/screenshot_file.h"
#include "scene/scene.h"

#include "scene_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::uint32_t U32(const std::uint8_t *p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

// A surface whose pixels tell where they came from, with junk after each row's pixels.
struct FakeSurface {
    std::uint32_t width, height;
    std::int32_t pitch;
    std::vector<std::uint8_t> bits;

    FakeSurface(std::uint32_t w, std::uint32_t h)
        : width(w), height(h), pitch(std::int32_t(4 * w + 12)), bits(std::size_t(pitch) * h, 0xEE)
    {
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                std::uint8_t *p = &bits[std::size_t(y) * pitch + 4 * x];
                p[0] = std::uint8_t(x);         // blue
                p[1] = std::uint8_t(y);         // green
                p[2] = std::uint8_t(x * 7 + y); // red
                p[3] = 0xAB;                    // alpha, dropped
            }
    }
};

} // namespace

TEST(BmpFile, HeadersAndRowsForEachDisplayShape)
{
    const struct {
        std::uint32_t width, height, rowLength, imageSize, fileSize;
    } shapes[] = {
        {800, 600, 2400, 1440000, 1440054},
        {1366, 768, 4100, 3148800, 3148854}, // 2 zero bytes a row
        {1, 1, 4, 4, 58},
        {1, 5, 4, 20, 74}, // 1 pixel wide: one pixel and one zero byte a row
        // Around the conversion's steps of four pixels, each reaching into the next two.
        {5, 3, 16, 48, 102},
        {6, 3, 20, 60, 114},
        {7, 3, 24, 72, 126},
        {10, 2, 32, 64, 118},
        {17, 2, 52, 104, 158},
    };
    for (const auto &s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
        std::uint32_t rowLength = 0, imageSize = 0;
        ASSERT_TRUE(BmpMeasure(s.width, s.height, &rowLength, &imageSize));
        EXPECT_EQ(rowLength, s.rowLength);
        EXPECT_EQ(imageSize, s.imageSize);

        std::uint8_t file[kBmpFileHeaderBytes], info[kBmpInfoHeaderBytes];
        BmpFillHeaders(s.width, s.height, imageSize, file, info);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(U32(file + 2), s.fileSize);
        EXPECT_EQ(U32(file + 6), 0u); // both reserved words
        EXPECT_EQ(U32(file + 10), 54u);
        EXPECT_EQ(U32(info + 0), 40u);
        EXPECT_EQ(U32(info + 4), s.width);
        EXPECT_EQ(U32(info + 8), s.height); // positive: bottom-up
        EXPECT_EQ(U16(info + 12), 1);
        EXPECT_EQ(U16(info + 14), 24);
        EXPECT_EQ(U32(info + 16), 0u);
        EXPECT_EQ(U32(info + 20), s.imageSize);
        for (int offset = 24; offset < 40; offset += 4)
            EXPECT_EQ(U32(info + offset), 0u) << offset;

        FakeSurface surface(s.width, s.height);
        std::vector<std::uint8_t> rows(imageSize, 0x55);
        BmpConvertRows(surface.bits.data(), surface.pitch, s.width, s.height, rowLength,
                       rows.data());
        int wrong = 0;
        for (std::uint32_t i = 0; i < s.height; ++i) {
            const std::uint8_t *row = &rows[std::size_t(i) * rowLength];
            std::uint32_t y = s.height - 1 - i; // the first file row is the bottom of the screen
            for (std::uint32_t x = 0; x < s.width; ++x) {
                const std::uint8_t *src = &surface.bits[std::size_t(y) * surface.pitch + 4 * x];
                wrong +=
                    row[3 * x] != src[0] || row[3 * x + 1] != src[1] || row[3 * x + 2] != src[2];
            }
            for (std::uint32_t b = 3 * s.width; b < rowLength; ++b)
                wrong += row[b] != 0;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(BmpFile, ImagesBeyondTheFormatsSizesAreRefused)
{
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        bool fits;
    } cases[] = {
        {65536, 65536, false},
        {0xFFFFFFFFu, 1, false},
        {21845, 65535, true},           // 4,294,901,760 bytes of rows: fits
        {21845, 65536, false},          // past 2^32 - 54 with its headers
        {2863311530u, 1u << 31, false}, // rows of 2^33 bytes: 2^64, which wraps to 0 in 64 bits
        {0, 0x80000000u, false},        // would read as a negative height: rows top-down
        {0x80000000u, 0, false},
        {1431655744, 0, true},  // no rows, each of 4,294,967,232 bytes
        {1493172242, 0, false}, // no rows, but a row longer than 32 bits can count
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::uint32_t rowLength = 0, imageSize = 0;
        EXPECT_EQ(BmpMeasure(c.width, c.height, &rowLength, &imageSize), c.fits);
    }
}

TEST(ScreenshotName, FirstFreeNameIsCreatedAndNothingIsReplaced)
{
    const struct {
        std::vector<int> existing;
        std::vector<const char *> others; // files that only look like screenshots
        const char *expected;             // null: no name is free
    } cases[] = {
        {{}, {}, "screen000.bmp"},
        {{0, 1}, {}, "screen002.bmp"},
        {{1}, {}, "screen000.bmp"},
        {{0, 2, 3}, {}, "screen001.bmp"},
        {{},
         {"screen000.bmp.part", "Screen000.bmp", "screen00.bmp", "screen0000.bmp", "screen999.bmp",
          "screen00x.bmp", "screen000.BMP"},
         "screen000.bmp"},
        {[] {
             std::vector<int> all;
             for (int n = 0; n <= 998; ++n)
                 all.push_back(n);
             return all;
         }(),
         {},
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected ? c.expected : "none free");
        ScratchDir scratch;
        for (int n : c.existing) {
            char name[32];
            std::snprintf(name, sizeof name, "screen%03d.bmp", n);
            WriteWholeFile(name, "kept " + std::to_string(n));
        }
        for (const char *other : c.others)
            WriteWholeFile(other, "other");
        char name[kScreenshotNameSize] = "";
        std::FILE *file = CreateScreenshotFile(name);
        if (c.expected) {
            ASSERT_NE(file, nullptr);
            EXPECT_STREQ(name, c.expected);
            std::fclose(file);
            EXPECT_EQ(fs::file_size(c.expected), 0u);
        } else {
            EXPECT_EQ(file, nullptr);
            EXPECT_FALSE(fs::exists("screen999.bmp"));
        }
        for (int n : c.existing) {
            char existing[32];
            std::snprintf(existing, sizeof existing, "screen%03d.bmp", n);
            EXPECT_EQ(ReadWholeFile(existing), "kept " + std::to_string(n)) << existing;
        }
    }
}

TEST(ScreenshotName, LinksUnderFreeNamesAreNotFollowed)
{
    const struct {
        const char *what;
        bool targetExists;
    } cases[] = {{"link to a file", true}, {"dangling link", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        if (c.targetExists)
            WriteWholeFile("victim", "precious");
        ASSERT_EQ(symlink("victim", "screen000.bmp"), 0);
        char name[kScreenshotNameSize] = "";
        std::FILE *file = CreateScreenshotFile(name);
        ASSERT_NE(file, nullptr);
        EXPECT_STREQ(name, "screen001.bmp");
        std::fputs("new", file);
        std::fclose(file);
        if (c.targetExists)
            EXPECT_EQ(ReadWholeFile("victim"), "precious");
        else
            EXPECT_FALSE(fs::exists("victim"));
        EXPECT_TRUE(fs::is_symlink("screen000.bmp"));
    }
}

TEST(ScreenshotName, AnErrorOtherThanAnExistingNameEndsTheSearch)
{
    ScratchDir scratch;
    // The working directory vanishes: every creation fails with "no such directory".
    fs::remove_all(scratch.Path());
    char name[kScreenshotNameSize] = "";
    EXPECT_EQ(CreateScreenshotFile(name), nullptr);
}

namespace {

// Lowers the file-size limit for this process; past it, writes fail with EFBIG.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_previousHandler);
    }

  private:
    rlimit m_saved{};
    void (*m_previousHandler)(int);
};

} // namespace

TEST(ScreenshotWrite, AFailedWriteOrCloseLeavesNoFile)
{
    const struct {
        const char *what;
        std::size_t pixels;
        rlim_t limit;
        bool complete;
    } cases[] = {
        {"fits", 1440000, RLIM_INFINITY, true},
        {"pixel write fails", 1440000, 4096, false},
        {"only the close's flush fails", 100, 64, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir scratch;
        std::uint8_t file[kBmpFileHeaderBytes], info[kBmpInfoHeaderBytes];
        BmpFillHeaders(1, 1, std::uint32_t(c.pixels), file, info);
        std::vector<std::uint8_t> pixels(c.pixels, 0x7F);
        char name[kScreenshotNameSize] = "";
        bool written;
        {
            FileSizeLimit limit(c.limit);
            std::FILE *out = CreateScreenshotFile(name);
            ASSERT_NE(out, nullptr);
            written = WriteScreenshotFile(out, name, file, sizeof file, info, sizeof info,
                                          pixels.data(), pixels.size());
        }
        EXPECT_EQ(written, c.complete);
        if (c.complete) {
            std::string bytes = ReadWholeFile(name);
            ASSERT_EQ(bytes.size(), 54 + c.pixels);
            EXPECT_EQ(bytes.substr(0, 2), "BM");
            EXPECT_EQ(std::uint8_t(bytes.back()), 0x7F);
        } else {
            EXPECT_FALSE(fs::exists(name));
        }
    }
}

// The whole capture on the device: the desktop mode's size, and failures that write nothing.
class ScreenshotCapture : public DisplayFixture {};

TEST_F(ScreenshotCapture, WritesTheDisplayModesSizeAndFailuresWriteNothing)
{
    const std::optional<HookFault> cases[] = {std::nullopt, HookFault::kGetDisplayMode,
                                              HookFault::kCreateImageSurface,
                                              HookFault::kGetFrontBuffer, HookFault::kLockRect};
    RenderFrame();
    for (const std::optional<HookFault> &fault : cases) {
        SCOPED_TRACE(fault ? HookFaultName(*fault) : "no fault");
        ScratchDir scratch;
        if (fault)
            SeamFailCall(*fault, SeamCallCount(*fault) + 1);
        g_scene->SaveScreenshot();
        if (fault) {
            EXPECT_FALSE(fs::exists("screen000.bmp"));
        } else {
            // Windowed 800 x 600 on the 1024 x 768 desktop: the file has the desktop's size.
            std::string bytes = ReadWholeFile("screen000.bmp");
            ASSERT_EQ(bytes.size(), 54u + 3072u * 768u);
            const auto *b = reinterpret_cast<const std::uint8_t *>(bytes.data());
            EXPECT_EQ(U32(b + 18), 1024u);
            EXPECT_EQ(U32(b + 22), 768u);
        }
        // The device is left as it was: the next capture works.
        g_scene->SaveScreenshot();
        EXPECT_TRUE(fs::exists(fault ? "screen000.bmp" : "screen001.bmp"));
    }
}
