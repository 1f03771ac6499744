// The bare reference for the benchmarks: the same picture as Quorvane's frame (a lit, textured
// sphere turning at 90 deg/s) written straight on SDL2, OpenGL 3.3 core and libjpeg, with none of
// the program's own layers. bench/run measures the program against it.
//
//   reference [--frames N | --seconds S]
//
// Prints "frames N seconds S fps F" on stdout, S running from the first to the last present.
// With QUORVANE_BENCH_TRACE=1 it prints on stderr "bench phase NAME MS" for each start-up step
// and "bench present MS frame 1 gap 0.000" for the first frame, as the program's bench hook
// does; MS counts from QUORVANE_BENCH_T0 (seconds since the epoch, as bash's $EPOCHREALTIME) or
// else from the start of main.
#include <SDL.h>
#include <epoxy/gl.h>
#include <jpeglib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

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

const char *const kVertexShader = R"(#version 330 core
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
const char *const kFragmentShader = R"(#version 330 core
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

GLuint RefCompile(GLenum kind, const char *source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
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

GLuint RefProgram()
{
    GLuint program = glCreateProgram();
    GLuint vertex = RefCompile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = RefCompile(GL_FRAGMENT_SHADER, kFragmentShader);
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
};

RefOptions RefParse(int argc, char **argv)
{
    RefOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            options.frames = std::atol(argv[++i]);
            options.seconds = 0;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            options.seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--frames N | --seconds S]\n", argv[0]);
            std::exit(2);
        }
    }
    if (options.frames < 1 || options.seconds < 0)
        RefFail("options", "frames must be at least 1, seconds not negative");
    return options;
}

} // namespace

int main(int argc, char **argv)
{
    RefTraceStart();
    RefOptions options = RefParse(argc, argv);

    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        RefFail("SDL_Init", SDL_GetError());
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    RefPhase("sdl video");
    SDL_Window *window =
        SDL_CreateWindow("Quorvane reference", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window)
        RefFail("SDL_CreateWindow", SDL_GetError());
    RefPhase("window");
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        RefFail("SDL_GL_CreateContext", SDL_GetError());
    SDL_GL_SetSwapInterval(0);

    GLuint program = RefProgram();
    std::vector<RefVertex> sphere = RefSphere();
    GLuint vertexArray = 0, buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sphere.size() * sizeof(RefVertex)),
                 sphere.data(), GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(RefVertex), reinterpret_cast<void *>(0));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(RefVertex),
                          reinterpret_cast<void *>(12));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(RefVertex),
                          reinterpret_cast<void *>(24));
    for (GLuint attribute = 0; attribute < 3; ++attribute)
        glEnableVertexAttribArray(attribute);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "u_texture"), 0);
    RefMatrix projection = RefPerspective(static_cast<float>(kPi / 4),
                                          static_cast<float>(kWidth) / kHeight, 0.1f, 100.0f);
    glUniformMatrix4fv(glGetUniformLocation(program, "u_projection"), 1, GL_FALSE, projection.m);
    GLint modelView = glGetUniformLocation(program, "u_modelView");
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0, 0, 0, 1);
    RefPhase("device");

    GLuint texture = RefLoadTexture("data/mars.JPG");
    RefPhase("texture");

    // The offscreen driver's swap does not flush: Mesa would drop the whole frame at the next
    // full clear, and the reference would draw nothing.
    const char *driver = SDL_GetCurrentVideoDriver();
    const bool flushBeforeSwap = driver && std::strcmp(driver, "offscreen") == 0;

    using Clock = std::chrono::steady_clock;
    Clock::time_point first, last = Clock::now();
    long presented = 0;
    float spin = 0; // degrees
    float frameTime = 0.005f;
    bool running = true;
    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT)
                running = false;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        spin += 90.0f * frameTime;
        RefMatrix mv = RefModelView(spin * static_cast<float>(kPi / 180), 15.0f);
        glUniformMatrix4fv(modelView, 1, GL_FALSE, mv.m);
        for (int band = 0; band < kBands; ++band)
            glDrawArrays(GL_TRIANGLE_STRIP, band * kStripVertices, kStripVertices);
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
    std::printf("frames %ld seconds %.6f fps %.2f\n", presented, seconds,
                presented > 1 && seconds > 0 ? (presented - 1) / seconds : 0.0);

    glDeleteTextures(1, &texture);
    glDeleteBuffers(1, &buffer);
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteProgram(program);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
