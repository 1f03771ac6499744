#include "gl_text.h"
#include "platform/report/report.h"

#include "gl_device.h"
#include "gl_report.h"
#include "gl_shader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const std::size_t kStreamBytes = 256 * 1024;
const std::size_t kVertexBytes = 4 * sizeof(float);

const char *const kTextVertex = R"(
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texCoord;
out vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = vec4(a_position, 0.0, 1.0);
}
)";

const char *const kTextFragment = R"(
in vec2 v_texCoord;
uniform sampler2D u_atlas;
uniform vec4 u_color;
out vec4 o_color;
void main()
{
    o_color = vec4(u_color.rgb, u_color.a * texture(u_atlas, v_texCoord).r);
}
)";

GlDevice *GlTextDevice(IDirect3DDevice8 *device, const char *call)
{
    if (!GlIsDevice(device)) {
        ReportOnce(std::string(call) + ": not a live device");
        return nullptr;
    }
    GlDevice *owner = static_cast<GlDevice *>(device);
    owner->MakeCurrent();
    return owner;
}

} // namespace

std::map<const HostGlContext *, GLuint> &GlTextRenderer::Parked()
{
    static std::map<const HostGlContext *, GLuint> parked;
    return parked;
}

void GlTextRenderer::ForgetParked(const HostGlContext *context)
{
    Parked().erase(context); // went with its context
}

void GlTextRenderer::Destroy(bool parkProgram)
{
    for (auto &entry : m_atlases)
        glDeleteTextures(1, &entry.second.name);
    if (m_program && parkProgram)
        Parked()[m_context] = m_program;
    else if (m_program)
        glDeleteProgram(m_program);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    *this = GlTextRenderer(m_context);
}

unsigned GlTextRenderer::CreateAtlas(int width, int height)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    if (width < 1 || height < 1 || width > largest || height > largest) {
        ReportOnce("GlCreateCoverageAtlas: impossible size " + std::to_string(width) + " x " +
                   std::to_string(height));
        return 0;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    Atlas atlas{0, width, height};
    glGenTextures(1, &atlas.name);
    glBindTexture(GL_TEXTURE_2D, atlas.name);
    std::vector<std::uint8_t> empty(static_cast<std::size_t>(width) * height, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, empty.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &atlas.name);
        ReportOnce("GlCreateCoverageAtlas: no video memory for the atlas");
        return 0;
    }
    const unsigned handle = m_next++;
    m_atlases[handle] = atlas;
    return handle;
}

bool GlTextRenderer::UpdateAtlas(unsigned atlas, int x, int y, int width, int height,
                                 const std::uint8_t *coverage)
{
    auto it = m_atlases.find(atlas);
    if (it == m_atlases.end() || !coverage || x < 0 || y < 0 || width < 1 || height < 1 ||
        x + width > it->second.width || y + height > it->second.height) {
        ReportOnce("GlUpdateCoverageAtlas: no such atlas or rectangle outside it");
        return false;
    }
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RED, GL_UNSIGNED_BYTE, coverage);
    return true;
}

void GlTextRenderer::DestroyAtlas(unsigned atlas)
{
    auto it = m_atlases.find(atlas);
    if (it == m_atlases.end()) {
        ReportOnce("GlDestroyCoverageAtlas: no such atlas");
        return;
    }
    glDeleteTextures(1, &it->second.name);
    m_atlases.erase(it);
}

bool GlTextRenderer::Prepare()
{
    if (m_program)
        return true;
    std::string why;
    const auto parked = Parked().find(m_context);
    if (parked != Parked().end()) {
        m_program = parked->second;
        Parked().erase(parked);
    } else {
        m_program = GlBuildProgram(kTextVertex, kTextFragment, &why);
    }
    if (!m_program) {
        ReportOnce("GlDrawText: " + why);
        return false;
    }
    m_uColor = glGetUniformLocation(m_program, "u_color");
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_atlas"), 0);
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kStreamBytes), nullptr, GL_STREAM_DRAW);
    m_vboSize = kStreamBytes;
    m_vboUsed = 0;
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void *>(0));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<void *>(8));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    return true;
}

GLint GlTextRenderer::Stream(const std::vector<float> &vertices)
{
    const std::size_t bytes = vertices.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    if (m_vboUsed + bytes > m_vboSize) {
        m_vboSize = std::max(kStreamBytes, bytes);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vboSize), nullptr, GL_STREAM_DRAW);
        m_vboUsed = 0;
    }
    // WebGL maps no buffers (emscripten's stand-in takes only whole-buffer maps, with a console
    // error for others): there the data goes by glBufferSubData.
    void *to = kGlEs ? nullptr
                     : glMapBufferRange(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_vboUsed),
                                        static_cast<GLsizeiptr>(bytes),
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT |
                                            GL_MAP_INVALIDATE_RANGE_BIT);
    const GLint first = static_cast<GLint>(m_vboUsed / kVertexBytes);
    if (to) {
        std::memcpy(to, vertices.data(), bytes);
        glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(m_vboUsed),
                        static_cast<GLsizeiptr>(bytes), vertices.data());
    }
    m_vboUsed += bytes;
    return first;
}

HRESULT GlTextRenderer::Draw(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                             const RECT &clip, int width, int height, bool topFirst)
{
    auto it = m_atlases.find(atlas);
    if (it == m_atlases.end() || count < 0 || (count > 0 && !quads))
        return GlRefuse(D3DERR_INVALIDCALL, "GlDrawText: no such atlas or no quads");
    const LONG left = std::max<LONG>(clip.left, 0);
    const LONG top = std::max<LONG>(clip.top, 0);
    const LONG right = std::min<LONG>(clip.right, width);
    const LONG bottom = std::min<LONG>(clip.bottom, height);
    if (count == 0 || left >= right || top >= bottom)
        return D3D_OK;
    if (!Prepare())
        return D3DERR_DRIVERINTERNALERROR;

    std::vector<float> &vertices = m_vertices;
    vertices.clear();
    vertices.reserve(static_cast<std::size_t>(count) * 24);
    const float sx = 2.0f / width;
    const float sy = topFirst ? 2.0f / height : -2.0f / height;
    const float oy = topFirst ? -1.0f : 1.0f;
    for (int i = 0; i < count; ++i) {
        const GlTextQuad &q = quads[i];
        const float x0 = q.x0 * sx - 1.0f, x1 = q.x1 * sx - 1.0f;
        const float y0 = q.y0 * sy + oy, y1 = q.y1 * sy + oy;
        const float corners[6][4] = {{x0, y0, q.u0, q.v0}, {x1, y0, q.u1, q.v0},
                                     {x1, y1, q.u1, q.v1}, {x0, y0, q.u0, q.v0},
                                     {x1, y1, q.u1, q.v1}, {x0, y1, q.u0, q.v1}};
        for (const auto &corner : corners)
            vertices.insert(vertices.end(), corner, corner + 4);
    }

    glUseProgram(m_program);
    glUniform4f(m_uColor, ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
    glBindVertexArray(m_vao);
    const GLint first = Stream(vertices);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, it->second.name);
    glBindSampler(0, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    GlSetPolygonMode(GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, topFirst ? top : height - bottom, right - left, bottom - top);
    glDrawArrays(GL_TRIANGLES, first, count * 6);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    return D3D_OK;
}

unsigned GlCreateCoverageAtlas(IDirect3DDevice8 *device, int width, int height)
{
    GlDevice *owner = GlTextDevice(device, "GlCreateCoverageAtlas");
    if (!owner)
        return 0;
    const unsigned atlas = owner->Text().CreateAtlas(width, height);
    owner->Pipeline().ForgetGlState();
    return atlas;
}

void GlUpdateCoverageAtlas(IDirect3DDevice8 *device, unsigned atlas, int x, int y, int width,
                           int height, const std::uint8_t *coverage)
{
    GlDevice *owner = GlTextDevice(device, "GlUpdateCoverageAtlas");
    if (owner) {
        owner->BeforeResourceChange(GlResource::kAtlas, atlas);
        owner->Text().UpdateAtlas(atlas, x, y, width, height, coverage);
        owner->Pipeline().ForgetGlState();
    }
}

void GlDestroyCoverageAtlas(IDirect3DDevice8 *device, unsigned atlas)
{
    GlDevice *owner = GlTextDevice(device, "GlDestroyCoverageAtlas");
    if (owner) {
        owner->DeleteResource(GlResource::kAtlas, atlas);
    }
}

HRESULT GlDrawText(IDirect3DDevice8 *device, unsigned atlas, const GlTextQuad *quads, int count,
                   D3DCOLOR color, const RECT &clip)
{
    GlDevice *owner = GlTextDevice(device, "GlDrawText");
    if (!owner)
        return D3DERR_INVALIDCALL;
    return owner->DrawText(atlas, quads, count, color, clip);
}
