// SPDX-License-Identifier: MIT
// The bare reference for the benchmarks: the same frame as Quorvane's (a lit, textured sphere
// turning at 90 deg/s in 20 strips, the texture with its mips, depth test, and the frame rate as
// five alpha-blended glyph quads) written straight on SDL2, OpenGL, libjpeg, FreeType and
// fontconfig, with none of the program's own layers. bench/run measures the program against it.
//
//   reference [--frames N | --seconds S] [--profile core|compat|es] [--colorbit 16|24|32]
//             [--fullscreen] [--samples N] [--capture DIR]
//
// --profile: a 3.3 core context with a shader pair, the compatibility profile's fixed-function
// pipeline, or an OpenGL ES 3.0 context with the core pair in ES's shading language. --colorbit as
// the program's setting: in a window it picks the depth buffer (16 and 24: 16 bits, else 24), in
// full screen also the 800 x 600 frame's colour format (R5G6B5, RGB8, RGBA8), drawn into an image
// and shown scaled over the desktop, which keeps its mode, as the program does. --samples:
// multisampling, from the window where GL offers it, else an image.
// --capture: the work of the program's F12 held, in a window: every frame also goes into a new
// 24-bit BMP of the display's size in DIR (the window's picture, black around it).
//
// Prints "frames N seconds S fps F" on stdout, S running from the first to the last present.
// With QUORVANE_BENCH_TRACE=1 it prints on stderr "bench phase NAME MS" for each start-up step
// and "bench present MS frame 1 gap 0.000" for the first frame, as the program's bench hook
// does; MS counts from QUORVANE_BENCH_T0 (seconds since the epoch, as bash's $EPOCHREALTIME) or
// else from the start of main.
#include <SDL.h>
#include <epoxy/gl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <jpeglib.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif
#include <unistd.h>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kBands = 20;
constexpr int kSegments = 40;
constexpr int kStripVertices = 2 * (kSegments + 1);
constexpr float kRadius = 5.0f;
constexpr double kPi = 3.14159265358979323846;

struct RefVertex {
    float position[3];
    float normal[3];
    float u, v;
};
static_assert(sizeof(RefVertex) == 32, "the program's vertex is 32 bytes");

struct RefLevel {
    int width;
    int height;
    std::vector<unsigned char> rgb;
};

// Start-up trace, the same lines the program's bench hook prints.
struct RefTrace {
    bool on = false;
    double origin = 0; // seconds since the epoch
};
RefTrace g_trace;

double RefWallSeconds()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

void RefTraceStart()
{
    const char *on = std::getenv("QUORVANE_BENCH_TRACE");
    g_trace.on = on && std::strcmp(on, "1") == 0;
    const char *origin = std::getenv("QUORVANE_BENCH_T0");
    g_trace.origin = origin ? std::strtod(origin, nullptr) : RefWallSeconds();
}

void RefPhase(const char *name)
{
    if (g_trace.on)
        std::fprintf(stderr, "bench phase %s %.3f\n", name,
                     (RefWallSeconds() - g_trace.origin) * 1e3);
}

[[noreturn]] void RefFail(const char *what, const char *why)
{
    std::fprintf(stderr, "reference: %s: %s\n", what, why);
    std::exit(1);
}

struct RefJpegError {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

void RefJpegExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<RefJpegError *>(info->err)->escape, 1);
}

RefLevel RefDecodeJpeg(const char *path)
{
    FILE *file = std::fopen(path, "rb");
    if (!file)
        RefFail(path, std::strerror(errno));
    jpeg_decompress_struct info;
    RefJpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = RefJpegExit;
    RefLevel image{0, 0, {}};
    if (setjmp(error.escape)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        RefFail(path, "not a JPEG image libjpeg can read");
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = &image.rgb[static_cast<size_t>(info.output_scanline) * image.width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return image;
}

// Each level halves the one before (at least 1 pixel), every texel the mean of its 2 x 2 block.
RefLevel RefHalve(const RefLevel &big)
{
    RefLevel small{std::max(1, big.width / 2), std::max(1, big.height / 2), {}};
    small.rgb.resize(static_cast<size_t>(small.width) * small.height * 3);
    for (int y = 0; y < small.height; ++y) {
        int y0 = std::min(2 * y, big.height - 1), y1 = std::min(2 * y + 1, big.height - 1);
        for (int x = 0; x < small.width; ++x) {
            int x0 = std::min(2 * x, big.width - 1), x1 = std::min(2 * x + 1, big.width - 1);
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) {
                    return big.rgb[(static_cast<size_t>(py) * big.width + px) * 3 + c];
                };
                int sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                small.rgb[(static_cast<size_t>(y) * small.width + x) * 3 + c] =
                    static_cast<unsigned char>((sum + 2) / 4);
            }
        }
    }
    return small;
}

GLuint RefLoadTexture(const char *path)
{
    std::vector<RefLevel> levels;
    levels.push_back(RefDecodeJpeg(path));
    while (levels.back().width > 1 || levels.back().height > 1)
        levels.push_back(RefHalve(levels.back()));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t level = 0; level < levels.size(); ++level)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGB8, levels[level].width,
                     levels[level].height, 0, GL_RGB, GL_UNSIGNED_BYTE, levels[level].rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels.size() - 1));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return texture;
}

// Bands from the south pole up, each a strip of (lower, upper) pairs of increasing longitude.
std::vector<RefVertex> RefSphere()
{
    std::vector<RefVertex> vertices;
    vertices.reserve(kBands * kStripVertices);
    for (int i = 0; i < kBands; ++i) {
        double t = static_cast<double>(i) / kBands;
        double lower = (180.0 * t - 90.0) * kPi / 180.0;
        double upper = lower + kPi / kBands;
        for (int j = 0; j <= kSegments; ++j) {
            double s = static_cast<double>(j) / kSegments;
            double theta = 2.0 * kPi * s;
            for (int edge = 0; edge < 2; ++edge) {
                double phi = edge == 0 ? lower : upper;
                float n[3] = {static_cast<float>(std::cos(phi) * std::sin(theta)),
                              static_cast<float>(std::sin(phi)),
                              static_cast<float>(std::cos(phi) * std::cos(theta))};
                RefVertex vertex{
                    {kRadius * n[0], kRadius * n[1], kRadius * n[2]},
                    {n[0], n[1], n[2]},
                    static_cast<float>(s),
                    static_cast<float>(edge == 0 ? 1.0 - t : 1.0 - (t + 1.0 / kBands))};
                vertices.push_back(vertex);
            }
        }
    }
    return vertices;
}

// The frame-rate text: the digits and the point of the program's face ("Arial", bold, 25 pixels,
// which fontconfig matches as the program's font does), in one coverage atlas.
constexpr char kGlyphs[] = "0123456789.";
constexpr int kGlyphCount = sizeof kGlyphs - 1;
constexpr int kFontPixels = 25;

struct RefGlyph {
    int left, top, width, height, advance; // pixels; top above the baseline
    float u0, v0, u1, v1;
};

struct RefFont {
    int atlasWidth = 0, atlasHeight = 0, ascent = 0;
    std::vector<unsigned char> coverage;
    RefGlyph glyphs[kGlyphCount];
};

RefFont RefLoadFont()
{
    FcInit();
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("Arial:bold"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern *match = FcFontMatch(nullptr, pattern, &result);
    FcChar8 *file = nullptr;
    if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        RefFail("fontconfig", "no font for Arial");
    std::string path = reinterpret_cast<const char *>(file);
    FcPatternDestroy(match);
    FcPatternDestroy(pattern);

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, path.c_str(), 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, kFontPixels))
        RefFail(path.c_str(), "FreeType cannot load it");
    RefFont font;
    font.ascent = static_cast<int>(face->size->metrics.ascender >> 6);
    const int cell = kFontPixels + 2;
    font.atlasWidth = cell * kGlyphCount;
    font.atlasHeight = cell;
    font.coverage.assign(static_cast<size_t>(font.atlasWidth) * font.atlasHeight, 0);
    for (int i = 0; i < kGlyphCount; ++i) {
        if (FT_Load_Char(face, static_cast<unsigned char>(kGlyphs[i]), FT_LOAD_RENDER))
            RefFail(path.c_str(), "a digit does not render");
        const FT_Bitmap &bitmap = face->glyph->bitmap;
        RefGlyph &glyph = font.glyphs[i];
        glyph.left = face->glyph->bitmap_left;
        glyph.top = face->glyph->bitmap_top;
        glyph.width = std::min(static_cast<int>(bitmap.width), cell);
        glyph.height = std::min(static_cast<int>(bitmap.rows), cell);
        glyph.advance = static_cast<int>(face->glyph->advance.x >> 6);
        for (int y = 0; y < glyph.height; ++y)
            std::memcpy(&font.coverage[static_cast<size_t>(y) * font.atlasWidth + i * cell],
                        bitmap.buffer + y * bitmap.pitch, static_cast<size_t>(glyph.width));
        glyph.u0 = static_cast<float>(i * cell) / font.atlasWidth;
        glyph.u1 = static_cast<float>(i * cell + glyph.width) / font.atlasWidth;
        glyph.v0 = 0;
        glyph.v1 = static_cast<float>(glyph.height) / font.atlasHeight;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}

// Two triangles a glyph, x y u v per vertex, in clip space, for the text at the top-left corner.
int RefTextQuads(const RefFont &font, const char *text, int width, int height, float *out)
{
    int pen = 0, quads = 0;
    for (const char *c = text; *c && quads < 8; ++c) {
        const char *at = std::strchr(kGlyphs, *c);
        if (!at || !*at)
            continue;
        const RefGlyph &g = font.glyphs[at - kGlyphs];
        float x0 = static_cast<float>(pen + g.left), x1 = x0 + g.width;
        float y0 = static_cast<float>(font.ascent - g.top), y1 = y0 + g.height;
        auto cx = [&](float x) { return 2.0f * x / width - 1.0f; };
        auto cy = [&](float y) { return 1.0f - 2.0f * y / height; };
        const float corners[6][4] = {{x0, y0, g.u0, g.v0}, {x1, y0, g.u1, g.v0},
                                     {x0, y1, g.u0, g.v1}, {x1, y0, g.u1, g.v0},
                                     {x1, y1, g.u1, g.v1}, {x0, y1, g.u0, g.v1}};
        for (const auto &corner : corners) {
            *out++ = cx(corner[0]);
            *out++ = cy(corner[1]);
            *out++ = corner[2];
            *out++ = corner[3];
        }
        pen += g.advance;
        ++quads;
    }
    return quads;
}

const char *const kVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
uniform mat4 u_modelView;
uniform mat4 u_projection;
out vec3 v_normal;
out vec2 v_uv;
void main()
{
    v_normal = mat3(u_modelView) * a_normal;
    v_uv = a_uv;
    gl_Position = u_projection * u_modelView * vec4(a_position, 1.0);
}
)";

// One white directional light shining from the eye into the picture; no ambient part.
const char *const kFragmentShader = R"(
in vec3 v_normal;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main()
{
    float diffuse = max(0.0, dot(normalize(v_normal), vec3(0.0, 0.0, 1.0)));
    o_color = vec4(texture(u_texture, v_uv).rgb * diffuse, 1.0);
}
)";

const char *const kTextVertexShader = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
out vec2 v_uv;
void main()
{
    v_uv = a_uv;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char *const kTextFragmentShader = R"(
in vec2 v_uv;
uniform sampler2D u_atlas;
out vec4 o_color;
void main()
{
    o_color = vec4(1.0, 1.0, 1.0, texture(u_atlas, v_uv).r);
}
)";

// The shaders' first line, for the context's GL.
const char *g_shaderVersion = "#version 330 core";

GLuint RefCompile(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    const char *parts[2] = {g_shaderVersion, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        RefFail("shader", log);
    }
    return shader;
}

GLuint RefProgram(const char *vertexSource, const char *fragmentSource)
{
    GLuint program = glCreateProgram();
    GLuint vertex = RefCompile(GL_VERTEX_SHADER, vertexSource);
    GLuint fragment = RefCompile(GL_FRAGMENT_SHADER, fragmentSource);
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok)
        RefFail("shader program", "does not link");
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return program;
}

// Column-major 4 x 4 matrices, OpenGL's own convention (right-handed eye space, -z ahead).
struct RefMatrix {
    float m[16];
};

RefMatrix RefPerspective(float fovY, float aspect, float nearZ, float farZ)
{
    float f = 1.0f / std::tan(fovY / 2.0f);
    RefMatrix p{};
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farZ + nearZ) / (nearZ - farZ);
    p.m[11] = -1.0f;
    p.m[14] = 2.0f * farZ * nearZ / (nearZ - farZ);
    return p;
}

// The sphere turned by angle (radians) about y, seen from distance units away.
RefMatrix RefModelView(float angle, float distance)
{
    float c = std::cos(angle), s = std::sin(angle);
    RefMatrix mv{};
    mv.m[0] = c;
    mv.m[2] = -s;
    mv.m[5] = 1.0f;
    mv.m[8] = s;
    mv.m[10] = c;
    mv.m[14] = -distance;
    mv.m[15] = 1.0f;
    return mv;
}

struct RefOptions {
    long frames = 1000;
    double seconds = 0; // above 0: run for this long instead of a frame count
    bool compat = false;
    bool es = false;
    int colorbit = 32;
    bool fullScreen = false;
    int samples = 0;
    const char *captureDir = nullptr;
};

RefOptions RefParse(int argc, char **argv)
{
    RefOptions options;
    for (int i = 1; i < argc; ++i) {
        const bool more = i + 1 < argc;
        if (std::strcmp(argv[i], "--frames") == 0 && more) {
            options.frames = std::atol(argv[++i]);
            options.seconds = 0;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && more) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--profile") == 0 && more &&
                   (std::strcmp(argv[i + 1], "core") == 0 ||
                    std::strcmp(argv[i + 1], "compat") == 0 ||
                    std::strcmp(argv[i + 1], "es") == 0)) {
            options.compat = std::strcmp(argv[++i], "compat") == 0;
            options.es = std::strcmp(argv[i], "es") == 0;
        } else if (std::strcmp(argv[i], "--colorbit") == 0 && more) {
            options.colorbit = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--fullscreen") == 0) {
            options.fullScreen = true;
        } else if (std::strcmp(argv[i], "--samples") == 0 && more) {
            options.samples = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--capture") == 0 && more) {
            options.captureDir = argv[++i];
        } else {
            std::fprintf(stderr,
                         "usage: %s [--frames N | --seconds S] [--profile core|compat|es] "
                         "[--colorbit 16|24|32] [--fullscreen] [--samples N] [--capture DIR]\n",
                         argv[0]);
            std::exit(2);
        }
    }
    if (options.frames < 1 || options.seconds < 0 || options.samples < 0)
        RefFail("options", "frames must be at least 1, seconds and samples not negative");
    if (options.captureDir && options.fullScreen)
        RefFail("options", "--capture is for a window");
    if (options.captureDir && options.es)
        RefFail("options", "--capture reads B, G, R, A rows, which ES does not give");
    return options;
}

// The frame drawn through a 3.3 core context: a shader pair for the sphere, one for the text.
struct RefCoreFrame {
    GLuint program = 0, textProgram = 0, vertexArray = 0, buffer = 0, textArray = 0, textBuffer = 0;
    GLint modelView = -1;

    void Create(const std::vector<RefVertex> &sphere, const RefMatrix &projection)
    {
        program = RefProgram(kVertexShader, kFragmentShader);
        textProgram = RefProgram(kTextVertexShader, kTextFragmentShader);
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sphere.size() * sizeof(RefVertex)),
                     sphere.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RefVertex),
                              reinterpret_cast<void *>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(RefVertex),
                              reinterpret_cast<void *>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RefVertex),
                              reinterpret_cast<void *>(24));
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
        glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE,
                           projection.m);
        modelView = glGetUniformLocation(program, "u_modelView");

        glGenVertexArrays(1, &textArray);
        glBindVertexArray(textArray);
        glGenBuffers(1, &textBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, textBuffer);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void *>(0));
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void *>(8));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glUseProgram(textProgram);
        glUniform1i(glGetUniformLocation(textProgram, "u_atlas"), 0);
    }

    void Draw(const RefMatrix &mv, GLuint texture, GLuint atlas, const float *text, int quads)
    {
        glUseProgram(program);
        glBindVertexArray(vertexArray);
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_DEPTH_TEST);
        glUniformMatrix4fv(modelView, 1, GL_FALSE, mv.m);
        for (int band = 0; band < kBands; ++band)
            glDrawArrays(GL_TRIANGLE_STRIP, band * kStripVertices, kStripVertices);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glUseProgram(textProgram);
        glBindVertexArray(textArray);
        glBindBuffer(GL_ARRAY_BUFFER, textBuffer);
        // Fresh storage each frame: a frame still queued keeps reading its own.
        glBufferData(GL_ARRAY_BUFFER, quads * 6 * 16, text, GL_STREAM_DRAW);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glDrawArrays(GL_TRIANGLES, 0, quads * 6);
        glDisable(GL_BLEND);
    }

    void Destroy()
    {
        glDeleteBuffers(1, &buffer);
        glDeleteBuffers(1, &textBuffer);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteVertexArrays(1, &textArray);
        glDeleteProgram(program);
        glDeleteProgram(textProgram);
    }
};

// The same frame through the compatibility profile's fixed-function pipeline: light 0 from the
// eye, texture modulate, the text as client-side arrays.
struct RefCompatFrame {
    GLuint buffer = 0;

    void Create(const std::vector<RefVertex> &sphere, const RefMatrix &projection)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        const GLfloat direction[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
        glLightfv(GL_LIGHT0, GL_POSITION, direction);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
        glLightfv(GL_LIGHT0, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0, GL_SPECULAR, black);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, white);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
        glEnable(GL_LIGHT0);
        glEnable(GL_NORMALIZE);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        glEnable(GL_TEXTURE_2D);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sphere.size() * sizeof(RefVertex)),
                     sphere.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    void Draw(const RefMatrix &mv, GLuint texture, GLuint atlas, const float *text, int quads)
    {
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnableClientState(GL_NORMAL_ARRAY);
        glLoadMatrixf(mv.m);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexPointer(3, GL_FLOAT, sizeof(RefVertex), reinterpret_cast<void *>(0));
        glNormalPointer(GL_FLOAT, sizeof(RefVertex), reinterpret_cast<void *>(12));
        glTexCoordPointer(2, GL_FLOAT, sizeof(RefVertex), reinterpret_cast<void *>(24));
        for (int band = 0; band < kBands; ++band)
            glDrawArrays(GL_TRIANGLE_STRIP, band * kStripVertices, kStripVertices);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, atlas);
        glVertexPointer(2, GL_FLOAT, 16, text);
        glTexCoordPointer(2, GL_FLOAT, 16, text + 2);
        glDrawArrays(GL_TRIANGLES, 0, quads * 6);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_BLEND);
    }

    void Destroy() { glDeleteBuffers(1, &buffer); }
};

// Full screen, or a multisampled frame the window cannot hold: an image of the frame's own
// formats that each frame is shown from.
struct RefImage {
    GLuint fbo = 0, color = 0, depth = 0;

    void Create(GLenum colorFormat, GLenum depthFormat, int samples)
    {
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, colorFormat, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, depthFormat, kWidth, kHeight);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            RefFail("image", "the driver cannot render to this format pair");
    }

    // Into the window's drawable of width x height, scaled with the aspect kept.
    void Show(int width, int height) const
    {
        int shownWidth = width, shownHeight = height;
        if (static_cast<long long>(height) * kWidth < static_cast<long long>(width) * kHeight)
            shownWidth = height * kWidth / kHeight;
        else
            shownHeight = width * kHeight / kWidth;
        const int x0 = (width - shownWidth) / 2, y0 = (height - shownHeight) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        if (shownWidth != width || shownHeight != height)
            glClear(GL_COLOR_BUFFER_BIT);
        const bool same = shownWidth == kWidth && shownHeight == kHeight;
        glBlitFramebuffer(0, 0, kWidth, kHeight, x0, y0, x0 + shownWidth, y0 + shownHeight,
                          GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    }

    void Destroy()
    {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
        glDeleteRenderbuffers(1, &depth);
    }
};

GLint RefWindowSamples()
{
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    return samples;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Four pixels a step with one byte shuffle; each store also covers the next pixel and a byte of
// the one after, written again later. Returns the pixels done.
__attribute__((target("ssse3"))) int RefBgraToBgrSsse3(const unsigned char *from, unsigned char *to,
                                                       int width)
{
    const __m128i dropAlpha = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    int j = 0;
    for (; j + 6 <= width; j += 4)
        _mm_storeu_si128(
            reinterpret_cast<__m128i *>(to + 3 * j),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 4 * j)),
                             dropAlpha));
    return j;
}
#endif

// B, G, R, A pixels to B, G, R, with the shuffle where the processor has it.
void RefBgraToBgr(const unsigned char *from, unsigned char *to, int width)
{
    int j = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3)
        j = RefBgraToBgrSsse3(from, to, width);
#endif
    for (; j < width; ++j) {
        to[3 * j] = from[4 * j];
        to[3 * j + 1] = from[4 * j + 1];
        to[3 * j + 2] = from[4 * j + 2];
    }
}

// The screenshots of F12 held, the fastest way found on this stack for one thread, and like the
// program's, each file holds the frame shown before: at every frame the window's back buffer is
// copied into an image on the GPU's side (no wait), and the image copied a frame earlier is read,
// turned into B, G, R rows (GL's rows already run bottom first, as a BMP's do) in place in the
// file's image, whose desktop around the window stays black from the start, and written in one
// call. (Reading through a pixel buffer object was slower with Mesa's software renderer.)
class RefCapture {
  public:
    RefCapture(const char *dir, int displayWidth, int displayHeight, int w, int h)
        : m_dir(dir), m_width(displayWidth), m_height(displayHeight),
          m_rowLength((3 * displayWidth + 3) / 4 * 4), m_bgra(static_cast<std::size_t>(w) * h * 4)
    {
        const std::uint32_t image = static_cast<std::uint32_t>(m_rowLength) * m_height;
        m_file.assign(54 + image, 0);
        auto put = [this](std::size_t at, std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i)
                m_file[at + i] = static_cast<unsigned char>(value >> (8 * i));
        };
        m_file[0] = 'B';
        m_file[1] = 'M';
        put(2, 54 + image, 4);
        put(10, 54, 4);
        put(14, 40, 4);
        put(18, static_cast<std::uint32_t>(m_width), 4);
        put(22, static_cast<std::uint32_t>(m_height), 4);
        put(26, 1, 2);
        put(28, 24, 2);
        put(34, image, 4);
        glGenTextures(2, m_images);
        glGenFramebuffers(2, m_fbos);
        for (int i = 0; i < 2; ++i) {
            glBindTexture(GL_TEXTURE_2D, m_images[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glBindFramebuffer(GL_FRAMEBUFFER, m_fbos[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_images[i],
                                   0);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~RefCapture()
    {
        glDeleteFramebuffers(2, m_fbos);
        glDeleteTextures(2, m_images);
    }

    // The frame about to be shown, in the window at (x, y) of the display, w x h.
    void Take(int x, int y, int w, int h)
    {
        // A window partly off the display is read as far as it is on it.
        const Area area{
            std::max(x, 0), std::max(y, 0), std::min(x + w, m_width), std::min(y + h, m_height), x,
            y + h};
        const int current = m_frames % 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_fbos[current]);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_area[current] = area;
        if (m_frames++ > 0)
            Write(m_fbos[1 - current], m_area[1 - current]);
    }

  private:
    struct Area {
        int x0, y0, x1, y1; // on the display
        int left, bottom;   // the window's left column and the row below it
    };

    void Write(GLuint fbo, const Area &area)
    {
        if (area.x0 < area.x1 && area.y0 < area.y1) {
            const int width = area.x1 - area.x0, height = area.y1 - area.y0;
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glReadBuffer(GL_COLOR_ATTACHMENT0);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            glReadPixels(area.x0 - area.left, area.bottom - area.y1, width, height, GL_BGRA,
                         GL_UNSIGNED_BYTE, m_bgra.data());
            glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
            // Display row y1 - 1 is the lowest the window covers: the file's row H - y1.
            unsigned char *rows = m_file.data() + 54 +
                                  static_cast<std::size_t>(m_height - area.y1) * m_rowLength +
                                  3 * area.x0;
            for (int r = 0; r < height; ++r)
                RefBgraToBgr(m_bgra.data() + static_cast<std::size_t>(r) * width * 4,
                             rows + static_cast<std::size_t>(r) * m_rowLength, width);
        }
        char name[32];
        std::snprintf(name, sizeof name, "/screen%06ld.bmp", m_frames - 2);
        const std::string path = m_dir + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0)
            RefFail(path.c_str(), std::strerror(errno));
        std::size_t done = 0;
        while (done < m_file.size()) {
            const ssize_t n = write(fd, m_file.data() + done, m_file.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                RefFail(path.c_str(), std::strerror(errno));
            done += static_cast<std::size_t>(n);
        }
        if (close(fd) != 0)
            RefFail(path.c_str(), std::strerror(errno));
    }

    std::string m_dir;
    int m_width;
    int m_height;
    int m_rowLength;
    std::vector<unsigned char> m_file;
    std::vector<unsigned char> m_bgra;
    GLuint m_images[2] = {0, 0};
    GLuint m_fbos[2] = {0, 0};
    Area m_area[2]{};
    long m_frames = 0;
};

} // namespace

int main(int argc, char **argv)
{
    RefTraceStart();
    RefOptions options = RefParse(argc, argv);
    // As the program's settings: 16 and 24 give a 16-bit depth buffer, anything else 24 bits.
    const bool depth16 = options.colorbit == 16 || options.colorbit == 24;

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        RefFail("SDL_Init", SDL_GetError());
    if (options.es) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        g_shaderVersion = "#version 300 es\nprecision highp float;";
    } else if (!options.compat) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    }
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Full screen draws into an image: the window needs no depth buffer of its own.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, options.fullScreen ? 0 : depth16 ? 16 : 24);
    bool windowSamples = !options.fullScreen && options.samples > 0;
    if (windowSamples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 1);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, options.samples);
    }
    RefPhase("sdl video");
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
    // Without a window manager SDL's full screen leaves the window at its own size and place, and
    // the frame would be shown unscaled in an 800 x 600 window: the window is made the display's
    // size and place itself, as the program's is, so that both scale the frame to the display.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = kWidth, h = kHeight;
    SDL_Rect bounds;
    if (options.fullScreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
        if (SDL_GetDisplayBounds(0, &bounds) == 0) {
            x = bounds.x;
            y = bounds.y;
            w = bounds.w;
            h = bounds.h;
        }
    }
    SDL_Window *window = SDL_CreateWindow("Quorvane reference", x, y, w, h, flags);
    if (!window && windowSamples) {
        // No multisampled visual: a plain window, and the samples in an image.
        windowSamples = false;
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
        window = SDL_CreateWindow("Quorvane reference", x, y, w, h, flags);
    }
    if (!window)
        RefFail("SDL_CreateWindow", SDL_GetError());
    RefPhase("window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        RefFail("SDL_GL_CreateContext", SDL_GetError());
    SDL_GL_SetSwapInterval(0);

    RefImage image;
    const bool viaImage =
        options.fullScreen || (options.samples > 0 && RefWindowSamples() != options.samples);
    if (viaImage) {
        GLenum color = GL_RGBA8;
        if (options.fullScreen && options.colorbit == 16)
            color = GL_RGB565;
        else if (options.fullScreen && options.colorbit == 24)
            color = GL_RGB8;
        image.Create(color, depth16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24, options.samples);
    }

    const std::vector<RefVertex> sphere = RefSphere();
    const RefMatrix projection = RefPerspective(static_cast<float>(kPi / 4),
                                                static_cast<float>(kWidth) / kHeight, 0.1f, 100.0f);
    RefCoreFrame core;
    RefCompatFrame compat;
    if (options.compat)
        compat.Create(sphere, projection);
    else
        core.Create(sphere, projection);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthFunc(GL_LESS);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    RefPhase("device");

    GLuint texture = RefLoadTexture("data/mars.JPG");
    const RefFont font = RefLoadFont();
    GLuint atlas = 0;
    glGenTextures(1, &atlas);
    glBindTexture(GL_TEXTURE_2D, atlas);
    if (options.compat)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, font.atlasWidth, font.atlasHeight, 0, GL_ALPHA,
                     GL_UNSIGNED_BYTE, font.coverage.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.atlasWidth, font.atlasHeight, 0, GL_RED,
                     GL_UNSIGNED_BYTE, font.coverage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    RefPhase("texture");

    // The offscreen driver's swap does not flush: Mesa would drop the whole frame at the next
    // full clear, and the reference would draw nothing.
    const char *driver = SDL_GetCurrentVideoDriver();
    std::unique_ptr<RefCapture> capture;
    if (options.captureDir) {
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
            RefFail("SDL_GetDesktopDisplayMode", SDL_GetError());
        capture =
            std::make_unique<RefCapture>(options.captureDir, desktop.w, desktop.h, kWidth, kHeight);
    }
    const bool flushBeforeSwap = driver && std::strcmp(driver, "offscreen") == 0;

    using Clock = std::chrono::steady_clock;
    Clock::time_point first, last = Clock::now();
    long presented = 0;
    float spin = 0; // degrees
    float frameTime = 0.005f;
    float text[8 * 6 * 4];
    char rate[16] = "0.0";
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                running = false;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        spin += 90.0f * frameTime;
        const RefMatrix mv = RefModelView(spin * static_cast<float>(kPi / 180), 15.0f);
        std::snprintf(rate, sizeof rate, "%.1f", frameTime > 0 ? 1.0f / frameTime : 0.0f);
        rate[5] = '\0';
        const int quads = RefTextQuads(font, rate, kWidth, kHeight, text);
        if (options.compat)
            compat.Draw(mv, texture, atlas, text, quads);
        else
            core.Draw(mv, texture, atlas, text, quads);
        if (viaImage) {
            int width = 0, height = 0;
            SDL_GL_GetDrawableSize(window, &width, &height);
            image.Show(width, height);
        }
        if (capture) {
            int left = 0, top = 0;
            SDL_GetWindowPosition(window, &left, &top);
            capture->Take(left, top, kWidth, kHeight);
        }
        if (flushBeforeSwap)
            glFlush();
        SDL_GL_SwapWindow(window);
        Clock::time_point now = Clock::now();
        frameTime = std::chrono::duration<float>(now - last).count();
        last = now;
        if (++presented == 1) {
            first = now;
            if (g_trace.on)
                std::fprintf(stderr, "bench present %.3f frame 1 gap 0.000\n",
                             (RefWallSeconds() - g_trace.origin) * 1e3);
        }
        double elapsed = std::chrono::duration<double>(now - first).count();
        if (options.seconds > 0 ? elapsed >= options.seconds : presented >= options.frames)
            break;
    }
    double seconds = std::chrono::duration<double>(last - first).count();
    // The drawable's size tells the frame was shown at the size it is meant to be.
    int drawableWidth = 0, drawableHeight = 0;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    std::printf("frames %ld seconds %.6f fps %.2f drawable %dx%d\n", presented, seconds,
                presented > 1 && seconds > 0 ? (presented - 1) / seconds : 0.0, drawableWidth,
                drawableHeight);

    capture.reset();
    glDeleteTextures(1, &atlas);
    glDeleteTextures(1, &texture);
    if (options.compat)
        compat.Destroy();
    else
        core.Destroy();
    if (viaImage)
        image.Destroy();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
