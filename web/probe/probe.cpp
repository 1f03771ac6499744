// Scaffolding, not part of Quorvane: a small stand-alone program that shows the libraries
// scripts/web builds for wasm work together in a browser before the web host exists. It opens an
// SDL2 window with a WebGL2 (OpenGL ES 3.0) context, decodes data/mars.JPG with libjpeg onto a
// textured quad, draws a line of FreeType text from the preloaded Liberation Sans and runs under
// emscripten's main loop until Escape. It tells the page what happens through the Module
// callbacks of web/probe/index.html; tests/web checks the page.
#include <GLES3/gl3.h>
#include <SDL.h>
#include <emscripten.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>
#include <string>
#include <vector>

// The page's Module callbacks (web/probe/index.html). EM_JS rather than EM_ASM: EM_ASM may not
// be inlined into a function that calls setjmp, as the JPEG decoder does.
EM_JS(void, QvReportState, (const char *state), { Module.qvState(UTF8ToString(state)); });
// The argument is an address in wasm memory, so it is turned into a JavaScript string before the
// page sees it.
EM_JS(void, QvReportKey, (const char *name), { Module.qvKey(UTF8ToString(name)); });

namespace {

// The page's canvas and the layout tests/web/probe.test.js measures.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// A quad 560 pixels wide and 280 high; the photo is stretched to fill it whatever its own
// proportions.
constexpr float kImage[4] = {40, 40, 600, 320}; // left, top, right, bottom in pixels
constexpr int kTextLeft = 40;
constexpr int kTextBaseline = 400;
constexpr int kTextPixels = 28;
constexpr const char *kText = "Quorvane web probe: Escape ends the loop";

// Rows run from the top down with no padding between them. A pixel takes three bytes for the photo
// and one for the text, and the format passed to MakeTexture has to agree.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// Everything SetUp creates and Frame draws with. The zero and null defaults let TearDown run after
// a setup that stopped at any point.
struct Probe {
    SDL_Window *window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint program = 0;
    GLuint vao = 0;
    GLuint buffer = 0;
    GLuint photo = 0;
    GLuint text = 0;
    // Location 0 can be a real uniform, so -1, which glUniform ignores, stands for none.
    GLint textMode = -1;
    bool reportedFrame = false;
};

// Always returns false, so a caller can report and leave in one statement.
bool Fail(const std::string &why)
{
    std::fprintf(stderr, "probe: %s\n", why.c_str());
    QvReportState("failed");
    return false;
}

// The manager has to stay the first member: libjpeg hands back only a pointer to it, and JpegExit
// casts that to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires this handler not to return, and its default one ends the program. The message
// is formatted before the jump, while the decoder's state is still there to describe the error.
void JpegExit(j_common_ptr info)
{
    auto *error = reinterpret_cast<JpegError *>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

bool DecodeJpeg(const char *path, Image *image)
{
    std::FILE *file = std::fopen(path, "rb");
    if (!file)
        return Fail(std::string("cannot open ") + path);
    jpeg_decompress_struct info;
    JpegError error;
    // Fills in every default handler, so the replacement for error_exit has to come after it.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegExit;
    // Returns 0 on the first pass and 1 when JpegExit jumps back, so this block is the single
    // clean-up path for any libjpeg error below.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::fclose(file);
        return Fail(std::string("libjpeg: ") + error.message);
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    // Reading the header picks a default output colour space, so the choice is made after it and
    // before decompression starts. It guarantees the three bytes per pixel counted on below.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    image->width = static_cast<int>(info.output_width);
    image->height = static_cast<int>(info.output_height);
    // Widening the first factor makes the whole product size_t rather than int.
    image->pixels.resize(static_cast<std::size_t>(image->width) * image->height * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            &image->pixels[static_cast<std::size_t>(info.output_scanline) * image->width * 3];
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return true;
}

// The text as one coverage image, its top at the line's ascender.
bool RenderText(const char *fontPath, Image *image)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return Fail("FreeType does not start");
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath, 0, &face)) {
        FT_Done_FreeType(library);
        return Fail(std::string("FreeType cannot open ") + fontPath);
    }
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, kTextPixels);
    // FreeType metrics are in 64ths of a pixel, so 1664 becomes 26. The descender is negative
    // below the baseline and is negated before the shift: -384 becomes 6.
    int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    int descender = static_cast<int>(-face->size->metrics.descender >> 6);
    // The first pass only adds up advances, because the image has to be sized before any glyph is
    // copied into it.
    int width = 0;
    for (const char *c = kText; *c; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_DEFAULT) == 0)
            width += static_cast<int>(face->glyph->advance.x >> 6);
    }
    image->width = width;
    image->height = ascender + descender;
    // Zero is no coverage, so pixels that no glyph reaches stay transparent.
    image->pixels.assign(static_cast<std::size_t>(image->width) * image->height, 0);
    int pen = 0;
    for (const char *c = kText; *c; ++c) {
        if (FT_Load_Char(face, static_cast<unsigned char>(*c), FT_LOAD_RENDER))
            continue;
        const FT_GlyphSlot glyph = face->glyph;
        const FT_Bitmap &bitmap = glyph->bitmap;
        for (unsigned y = 0; y < bitmap.rows; ++y) {
            // bitmap_top counts up from the baseline while rows count down from the ascender: with
            // an ascender of 26 and a bitmap_top of 20, the glyph starts at row 6.
            int row = ascender - glyph->bitmap_top + static_cast<int>(y);
            for (unsigned x = 0; x < bitmap.width; ++x) {
                int column = pen + glyph->bitmap_left + static_cast<int>(x);
                // A glyph may reach outside its advance or the line's height, so whatever falls
                // beyond the image is cut off.
                if (row >= 0 && row < image->height && column >= 0 && column < image->width)
                    image->pixels[static_cast<std::size_t>(row) * image->width + column] =
                        bitmap.buffer[y * bitmap.pitch + x];
            }
        }
        pen += static_cast<int>(glyph->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return true;
}

// Takes positions in pixels from the top left and maps them to clip space, flipping y. With a size
// of 640 by 480, the point (40, 40) becomes (-0.875, 0.833). The version directive must be the
// very first line, so the text starts right after the parenthesis.
const char *kVertexShader = R"(#version 300 es
uniform vec2 size;
in vec2 position;
in vec2 coordinate;
out vec2 uv;
void main() {
    uv = coordinate;
    gl_Position = vec4(position.x / size.x * 2.0 - 1.0, 1.0 - position.y / size.y * 2.0, 0.0, 1.0);
}
)";

// In text mode the single red channel is coverage and becomes the alpha of white; otherwise the
// photo's colour is drawn opaque.
const char *kFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D image;
uniform bool textMode;
in vec2 uv;
out vec4 colour;
void main() {
    vec4 texel = texture(image, uv);
    colour = textMode ? vec4(1.0, 1.0, 1.0, texel.r) : vec4(texel.rgb, 1.0);
}
)";

// Returns 0, which is never a shader's name, after reporting the compiler's log.
GLuint Compile(GLenum type, const char *source)
{
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        Fail(std::string("shader: ") + log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint MakeTexture(const Image &image, GLenum format)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default alignment of 4 would expect padded rows: five RGB pixels take 15 bytes, but 16
    // would be read and the picture would slant.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = format == GL_RGB ? GL_RGB8 : GL_R8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, image.width, image.height, 0, format, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // There are no mipmaps, and the default minifying filter needs them, so the texture would be
    // incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

// Stops at the first failure and leaves what was already made in the probe; main then calls
// TearDown to release it.
bool SetUp(Probe *probe)
{
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return Fail(std::string("SDL_Init: ") + SDL_GetError());
    // Context attributes count only if set before the window and the context are created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    probe->window = SDL_CreateWindow("Quorvane web probe", SDL_WINDOWPOS_UNDEFINED,
                                     SDL_WINDOWPOS_UNDEFINED, kWidth, kHeight, SDL_WINDOW_OPENGL);
    if (!probe->window)
        return Fail(std::string("SDL_CreateWindow: ") + SDL_GetError());
    probe->context = SDL_GL_CreateContext(probe->window);
    if (!probe->context)
        return Fail(std::string("SDL_GL_CreateContext: ") + SDL_GetError());
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    std::printf("probe: %s\n", version ? version : "no GL version");
    // Searching backwards from position 0 can match only there, which makes this a prefix test.
    if (!version || std::string(version).rfind("OpenGL ES 3.", 0) != 0)
        return Fail("the context is not OpenGL ES 3 (WebGL2)");

    Image photo, text;
    if (!DecodeJpeg("data/mars.JPG", &photo) ||
        !RenderText("fonts/LiberationSans-Regular.ttf", &text))
        return false;
    probe->photo = MakeTexture(photo, GL_RGB);
    probe->text = MakeTexture(text, GL_RED);

    GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment)
        return false;
    probe->program = glCreateProgram();
    glAttachShader(probe->program, vertex);
    glAttachShader(probe->program, fragment);
    // Fixed attribute locations take effect at link time, so they are set before it and match the
    // pointers set up below.
    glBindAttribLocation(probe->program, 0, "position");
    glBindAttribLocation(probe->program, 1, "coordinate");
    glLinkProgram(probe->program);
    // The shaders are still attached, so this only marks them; they go when the program does.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(probe->program, GL_LINK_STATUS, &linked);
    if (!linked)
        return Fail("the shader program does not link");
    glUseProgram(probe->program);
    // Uniforms are written to the program in use, hence glUseProgram first.
    glUniform2f(glGetUniformLocation(probe->program, "size"), kWidth, kHeight);
    glUniform1i(glGetUniformLocation(probe->program, "image"), 0);
    probe->textMode = glGetUniformLocation(probe->program, "textMode");

    // Two strips of four vertices, x, y, u, v: the photo and the text line.
    const float textTop = static_cast<float>(kTextBaseline - kTextPixels);
    const float textRight = static_cast<float>(kTextLeft + text.width);
    const float textBottom = textTop + static_cast<float>(text.height);
    // Each strip goes top left, top right, bottom left, bottom right. v is 0 at the top because
    // the first row uploaded is the image's top row.
    const float vertices[] = {
        kImage[0], kImage[1],  0, 0, kImage[2], kImage[1],  1, 0, kImage[0], kImage[3], 0, 1,
        kImage[2], kImage[3],  1, 1, kTextLeft, textTop,    0, 0, textRight, textTop,   1, 0,
        kTextLeft, textBottom, 0, 1, textRight, textBottom, 1, 1,
    };
    glGenVertexArrays(1, &probe->vao);
    glBindVertexArray(probe->vao);
    glGenBuffers(1, &probe->buffer);
    glBindBuffer(GL_ARRAY_BUFFER, probe->buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    // A vertex is four floats, 16 bytes: the position at offset 0 and the texture coordinate at
    // offset 8.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                          reinterpret_cast<const void *>(2 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return glGetError() == GL_NO_ERROR || Fail("a GL call failed while setting up");
}

// GL objects go while their context still exists, then the context, the window and SDL. Names
// still 0 are ignored by the delete calls.
void TearDown(Probe *probe)
{
    if (probe->context) {
        glDeleteBuffers(1, &probe->buffer);
        glDeleteVertexArrays(1, &probe->vao);
        glDeleteTextures(1, &probe->photo);
        glDeleteTextures(1, &probe->text);
        glDeleteProgram(probe->program);
        SDL_GL_DeleteContext(probe->context);
    }
    if (probe->window)
        SDL_DestroyWindow(probe->window);
    SDL_Quit();
}

// Handles all waiting events, then draws the photo and the text over it. Key presses are reported
// to the page before they are acted on, so Escape is reported too.
void Frame(void *argument)
{
    auto *probe = static_cast<Probe *>(argument);
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type != SDL_KEYDOWN)
            continue;
        QvReportKey(SDL_GetKeyName(event.key.keysym.sym));
        if (event.key.keysym.sym == SDLK_ESCAPE) {
            emscripten_cancel_main_loop();
            TearDown(probe);
            QvReportState("ended");
            // The window, context and GL objects are gone, so neither the remaining events nor the
            // drawing below may run.
            return;
        }
    }
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.05f, 0.07f, 0.20f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    // The photo is opaque and needs no blending; the text is blended by its coverage. Both quads
    // share one buffer, vertices 0 to 3 and 4 to 7.
    glDisable(GL_BLEND);
    glUniform1i(probe->textMode, 0);
    glBindTexture(GL_TEXTURE_2D, probe->photo);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glEnable(GL_BLEND);
    glUniform1i(probe->textMode, 1);
    glBindTexture(GL_TEXTURE_2D, probe->text);
    glDrawArrays(GL_TRIANGLE_STRIP, 4, 4);
    SDL_GL_SwapWindow(probe->window);
    // Reported once, after the first swap, so the page hears of it only when a frame has been
    // drawn.
    if (!probe->reportedFrame) {
        probe->reportedFrame = true;
        QvReportState("running");
    }
}

} // namespace

int main()
{
    // Static because Frame keeps using its address after main's own stack frame is gone.
    static Probe probe;
    // The page has already been told of the failure by Fail, so only the clean-up and the exit
    // code remain.
    if (!SetUp(&probe)) {
        TearDown(&probe);
        return 1;
    }
    // The browser calls Frame once per animation frame; main returns to it at once.
    emscripten_set_main_loop_arg(Frame, &probe, 0, 1);
    return 0;
}
