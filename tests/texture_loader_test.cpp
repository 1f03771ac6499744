// SPDX-License-Identifier: MIT
// The JPEG texture loader: true colours of every kind of JPEG, the box-filtered mip chain, and
// every way a file can fail to become a texture.
#include "d3d8_test_support.h"
#include "jpeg_decode.h"
#include "platform/d3dx8.h"
#include "texture_mips.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <jpeglib.h>

namespace {

struct JpegRecipe {
    int width;
    int height;
    int components;
    J_COLOR_SPACE space;
    bool progressive;
    // The samples of pixel (x, y), components of them.
    std::function<std::vector<std::uint8_t>(int x, int y)> sample;
};

std::string WriteJpeg(const std::string &path, const JpegRecipe &recipe)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(recipe.width);
    info.image_height = static_cast<JDIMENSION>(recipe.height);
    info.input_components = recipe.components;
    info.in_color_space = recipe.space;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (recipe.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(recipe.width) * recipe.components);
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) {
            const std::vector<std::uint8_t> s = recipe.sample(x, y);
            std::copy(s.begin(), s.end(), row.begin() + x * recipe.components);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
    return path;
}

std::string ReadBytes(const std::string &path)
{
    std::string bytes;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    for (int c; (c = std::fgetc(file)) != EOF;)
        bytes.push_back(static_cast<char>(c));
    std::fclose(file);
    return bytes;
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

class JpegFiles {
  public:
    JpegFiles()
    {
        char pattern[] = "/tmp/qv-jpeg-XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    ~JpegFiles() { std::filesystem::remove_all(m_dir); }
    std::string Path(const std::string &name) const { return m_dir + "/" + name; }

  private:
    std::string m_dir;
};

// Top half one colour, bottom half another: shows the rows come top first.
JpegRecipe TwoColours(J_COLOR_SPACE space, int components, bool progressive,
                      std::vector<std::uint8_t> top, std::vector<std::uint8_t> bottom)
{
    return {32,    16,          components,
            space, progressive, [=](int, int y) { return y < 8 ? top : bottom; }};
}

struct ColourCase {
    const char *name;
    JpegRecipe recipe;
    int top[3];
    int bottom[3];
};

void PrintTo(const ColourCase &c, std::ostream *os)
{
    *os << c.name;
}

const ColourCase g_colourCases[] = {
    {"BaselineRgb",
     TwoColours(JCS_RGB, 3, false, {200, 100, 50}, {20, 60, 220}),
     {200, 100, 50},
     {20, 60, 220}},
    {"ProgressiveRgb",
     TwoColours(JCS_RGB, 3, true, {200, 100, 50}, {20, 60, 220}),
     {200, 100, 50},
     {20, 60, 220}},
    {"Greyscale", TwoColours(JCS_GRAYSCALE, 1, false, {90}, {230}), {90, 90, 90}, {230, 230, 230}},
    // Adobe's CMYK is stored inverted (255 = no ink); libjpeg writes the Adobe marker for it.
    {"AdobeCmyk",
     TwoColours(JCS_CMYK, 4, false, {255, 128, 64, 200}, {255, 255, 255, 128}),
     {200, 100, 50},
     {128, 128, 128}},
};

class JpegColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(JpegColours, DecodeToTheirTrueColours)
{
    JpegFiles files;
    const ColourCase &c = GetParam();
    const std::string path = WriteJpeg(files.Path("image.jpg"), c.recipe);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    DxRgbImage image;
    std::string why;
    ASSERT_TRUE(DxDecodeJpeg(file, 16384, &image, &why)) << why;
    std::fclose(file);
    ASSERT_EQ(image.width, 32);
    ASSERT_EQ(image.height, 16);
    ASSERT_EQ(image.rgb.size(), 32u * 16 * 3);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_NEAR(image.rgb[(2 * 32 + 5) * 3 + ch], c.top[ch], 4) << "top, channel " << ch;
        EXPECT_NEAR(image.rgb[(13 * 32 + 20) * 3 + ch], c.bottom[ch], 4)
            << "bottom, channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, JpegColours, ::testing::ValuesIn(g_colourCases),
                         [](const ::testing::TestParamInfo<ColourCase> &info) {
                             return std::string(info.param.name);
                         });

// Bands of eight rows, each a shade of grey lighter than the one above, across the widest image
// a texture may have: every row lands where it belongs while the image grows.
TEST(JpegDecode, WidestImageKeepsEveryRow)
{
    JpegFiles files;
    const int width = 16384;
    const int height = 48;
    auto shade = [](int y) { return static_cast<std::uint8_t>(30 + 30 * (y / 8)); };
    const std::string path =
        WriteJpeg(files.Path("wide.jpg"), {width, height, 1, JCS_GRAYSCALE, false, [&](int, int y) {
                                               return std::vector<std::uint8_t>{shade(y)};
                                           }});
    std::FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    DxRgbImage image;
    std::string why;
    ASSERT_TRUE(DxDecodeJpeg(file, 16384, &image, &why)) << why;
    std::fclose(file);
    ASSERT_EQ(image.width, width);
    ASSERT_EQ(image.height, height);
    ASSERT_EQ(image.rgb.size(), std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x : {0, width / 2, width - 1})
            EXPECT_NEAR(image.rgb[(std::size_t(y) * width + x) * 3], shade(y), 3)
                << "row " << y << ", column " << x;
    }
}

// A field of /proc/self/status in bytes, or -1.
long StatusBytes(const char *name)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0)
            return std::atol(line.c_str() + std::strlen(name)) * 1024;
    return -1;
}

// Makes the kernel forget this process's peak resident memory; false where it does not let it.
bool ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return static_cast<bool>(clear) && StatusBytes("VmHWM:") >= 0;
}

// A small file whose frame header claims 16384 x 16384 and which ends right after the scan
// header: it fails at the first missing row, having held no more than a few rows.
class HugeClaim : public ::testing::TestWithParam<bool> {};

TEST_P(HugeClaim, FailsWithoutHoldingTheClaimedImage)
{
    const bool progressive = GetParam();
    JpegFiles files;
    std::string bytes =
        ReadBytes(WriteJpeg(files.Path("small.jpg"),
                            TwoColours(JCS_RGB, 3, progressive, {200, 100, 50}, {20, 60, 220})));
    const std::size_t frame = bytes.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
    const std::size_t scan = bytes.find("\xFF\xDA");
    ASSERT_NE(frame, std::string::npos);
    ASSERT_NE(scan, std::string::npos);
    for (std::size_t at : {frame + 5, frame + 7}) { // height, then width: 0x4000, big-endian
        bytes[at] = '\x40';
        bytes[at + 1] = '\x00';
    }
    const std::size_t scanHeader =
        (std::size_t(std::uint8_t(bytes[scan + 2])) << 8) | std::uint8_t(bytes[scan + 3]);
    const std::string path = files.Path("huge.jpg");
    WriteBytes(path, bytes.substr(0, scan + 2 + scanHeader));

    std::FILE *file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    if (!ResetPeak())
        GTEST_SKIP() << "the kernel does not let the peak resident memory be reset";
    const long before = StatusBytes("VmRSS:");
    DxRgbImage image;
    std::string why;
    EXPECT_FALSE(DxDecodeJpeg(file, 16384, &image, &why));
    const long growth = StatusBytes("VmHWM:") - before;
    std::fclose(file);
    EXPECT_EQ(why, "Premature end of JPEG file");
    EXPECT_TRUE(image.rgb.empty());
    // The claimed image alone would take 805 MB. The limit is a quarter of that: the sanitizer
    // build keeps shadow memory beside the library's own large (and still untouched) buffers.
    const long claimed = 16384L * 16384 * 3;
    EXPECT_LT(growth, claimed / 4) << "peak resident memory grew by " << growth << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Kinds, HugeClaim, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Progressive" : "Baseline");
                         });

GlTextureLevel Level(int width, int height, std::vector<std::uint8_t> grey)
{
    GlTextureLevel level{width, height, {}};
    for (std::uint8_t g : grey)
        level.rgb.insert(level.rgb.end(), {g, g, std::uint8_t(255 - g)});
    return level;
}

TEST(MipChain, CountsLevelsDownToOnePixel)
{
    EXPECT_EQ(DxFullMipCount(512, 256), 10);
    EXPECT_EQ(DxFullMipCount(1, 1), 1);
    EXPECT_EQ(DxFullMipCount(5, 3), 3);
    EXPECT_EQ(DxFullMipCount(1, 64), 7);
}

TEST(MipChain, EachLevelAveragesTwoByTwoOfTheOneBefore)
{
    std::vector<GlTextureLevel> levels = {Level(4, 2, {0, 10, 100, 200, 20, 30, 50, 50})};
    DxBuildMipChain(&levels, 3);
    ASSERT_EQ(levels.size(), 3u);
    ASSERT_EQ(levels[1].width, 2);
    ASSERT_EQ(levels[1].height, 1);
    EXPECT_EQ(levels[1].rgb[0], 15); // (0 + 10 + 20 + 30) / 4
    EXPECT_EQ(levels[1].rgb[2], 240);
    EXPECT_EQ(levels[1].rgb[3], 100); // (100 + 200 + 50 + 50) / 4
    ASSERT_EQ(levels[2].width, 1);
    ASSERT_EQ(levels[2].height, 1);
    EXPECT_EQ(levels[2].rgb[0], 58); // (15 + 100) / 2, rounded
}

TEST(MipChain, OddSizesLetEveryPixelCount)
{
    // 3 x 3: the single pixel of level 1 averages all nine.
    std::vector<GlTextureLevel> levels = {Level(3, 3, {0, 0, 90, 0, 0, 90, 90, 90, 90})};
    DxBuildMipChain(&levels, 2);
    ASSERT_EQ(levels[1].width, 1);
    EXPECT_EQ(levels[1].rgb[0], 50);
}

class TextureLoaderTest : public DeviceTest {
  protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DeviceTest::SetUp());
        ASSERT_EQ(Create(Windowed()), D3D_OK);
    }

    HRESULT Load(const std::string &path, IDirect3DTexture8 **texture, UINT width = 0,
                 UINT height = 0, UINT levels = D3DX_DEFAULT, D3DFORMAT format = D3DFMT_R8G8B8)
    {
        return D3DXCreateTextureFromFileExA(m_device, path.c_str(), width, height, levels, 0,
                                            format, D3DPOOL_DEFAULT, D3DX_FILTER_BOX,
                                            D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, texture);
    }

    JpegFiles m_files;
};

TEST_F(TextureLoaderTest, MarsLoadsWithTheFullChain)
{
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(Load("data/mars.JPG", &texture), D3D_OK);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 10u);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 512u);
    EXPECT_EQ(desc.Height, 256u);
    EXPECT_EQ(desc.Format, D3DFMT_R8G8B8);
    ASSERT_EQ(texture->GetLevelDesc(8, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    ASSERT_EQ(texture->GetLevelDesc(9, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 1u);
    EXPECT_EQ(texture->GetLevelDesc(10, &desc), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(TextureLoaderTest, LevelsAndFormatsAsAsked)
{
    const std::string path = WriteJpeg(
        m_files.Path("a.jpg"), TwoColours(JCS_RGB, 3, false, {200, 100, 50}, {20, 60, 220}));
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(Load(path, &texture, 32, 16, 3), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    texture->Release();
    ASSERT_EQ(Load(path, &texture, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_X8R8G8B8), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 6u);
    texture->Release();
    ASSERT_EQ(Load(path, &texture, 0, 0, 1, D3DFMT_A8R8G8B8), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    texture->Release();
}

TEST_F(TextureLoaderTest, TextureShowsTheImageTopRowAtVZero)
{
    const std::string path = WriteJpeg(
        m_files.Path("a.jpg"), TwoColours(JCS_RGB, 3, false, {200, 100, 50}, {20, 60, 220}));
    IDirect3DTexture8 *texture = nullptr;
    ASSERT_EQ(Load(path, &texture), D3D_OK);
    m_device->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_device->SetTexture(0, texture);
    m_device->SetVertexShader(0x112);
    IDirect3DVertexBuffer8 *buffer = Buffer({{-1, -1, 0.5f, 0, 0, -1, 0, 1},
                                             {-1, 1, 0.5f, 0, 0, -1, 0, 0},
                                             {1, -1, 0.5f, 0, 0, -1, 1, 1},
                                             {1, 1, 0.5f, 0, 0, -1, 1, 0}});
    m_device->SetStreamSource(0, buffer, sizeof(TestVertex));
    m_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    m_device->BeginScene();
    m_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    m_device->EndScene();
    m_device->Present(nullptr, nullptr, nullptr, nullptr);
    const SeamImage frame = SeamReadFrontBuffer();
    ExpectNear(frame.Pixel(kWidth / 2, kHeight / 4), 200, 100, 50, 5, "top");
    ExpectNear(frame.Pixel(kWidth / 2, 3 * kHeight / 4), 20, 60, 220, 5, "bottom");
    buffer->Release();
    texture->Release();
}

struct FailureCase {
    const char *name;
    // Makes the file in the directory and gives its path.
    std::function<std::string(const JpegFiles &)> file;
    UINT width;
    D3DFORMAT format;
};

void PrintTo(const FailureCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string ValidJpeg(const JpegFiles &files)
{
    return WriteJpeg(files.Path("valid.jpg"),
                     TwoColours(JCS_RGB, 3, false, {200, 100, 50}, {20, 60, 220}));
}

const FailureCase g_failureCases[] = {
    {"Missing", [](const JpegFiles &f) { return f.Path("none.jpg"); }, 0, D3DFMT_R8G8B8},
    {"Empty",
     [](const JpegFiles &f) {
         WriteBytes(f.Path("empty.jpg"), "");
         return f.Path("empty.jpg");
     },
     0, D3DFMT_R8G8B8},
    {"Truncated",
     [](const JpegFiles &f) {
         const std::string bytes = ReadBytes(ValidJpeg(f));
         WriteBytes(f.Path("cut.jpg"), bytes.substr(0, bytes.size() * 2 / 3));
         return f.Path("cut.jpg");
     },
     0, D3DFMT_R8G8B8},
    {"CorruptHeader",
     [](const JpegFiles &f) {
         std::string bytes = ReadBytes(ValidJpeg(f));
         for (std::size_t i = 20; i < 60; ++i)
             bytes[i] = static_cast<char>(0xA5);
         WriteBytes(f.Path("corrupt.jpg"), bytes);
         return f.Path("corrupt.jpg");
     },
     0, D3DFMT_R8G8B8},
    {"NotAJpeg",
     [](const JpegFiles &f) {
         WriteBytes(f.Path("text.jpg"), "BM this is a bitmap, or rather it is not\n");
         return f.Path("text.jpg");
     },
     0, D3DFMT_R8G8B8},
    {"WiderThanTheLargestTexture",
     [](const JpegFiles &f) {
         return WriteJpeg(f.Path("wide.jpg"), {20000, 1, 1, JCS_GRAYSCALE, false, [](int, int) {
                                                   return std::vector<std::uint8_t>{7};
                                               }});
     },
     0, D3DFMT_R8G8B8},
    {"NameCaseMatters",
     [](const JpegFiles &f) {
         WriteBytes(f.Path("Image.JPG"), ReadBytes(ValidJpeg(f)));
         return f.Path("image.jpg");
     },
     0, D3DFMT_R8G8B8},
    {"OtherSize", ValidJpeg, 64, D3DFMT_R8G8B8},
    {"SixteenBitFormat", ValidJpeg, 0, D3DFMT_R5G6B5},
};

class TextureLoaderFailure : public TextureLoaderTest,
                             public ::testing::WithParamInterface<FailureCase> {};

TEST_P(TextureLoaderFailure, GivesANegativeResultAndNoTexture)
{
    const FailureCase &c = GetParam();
    const std::string path = c.file(m_files);
    IDirect3DTexture8 *texture = reinterpret_cast<IDirect3DTexture8 *>(0x1);
    EXPECT_LT(Load(path, &texture, c.width, 0, D3DX_DEFAULT, c.format), 0);
    EXPECT_EQ(texture, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, TextureLoaderFailure, ::testing::ValuesIn(g_failureCases),
                         [](const ::testing::TestParamInfo<FailureCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(TextureLoaderTest, FaultFailsTheNamedCallOnly)
{
    SeamFailCall(HookFault::kD3DXCreateTextureFromFileExA);
    IDirect3DTexture8 *texture = reinterpret_cast<IDirect3DTexture8 *>(0x1);
    EXPECT_LT(Load("data/mars.JPG", &texture), 0);
    EXPECT_EQ(texture, nullptr);
    ASSERT_EQ(Load("data/mars.JPG", &texture), D3D_OK);
    texture->Release();
}

} // namespace
