// SPDX-License-Identifier: MIT
#include "gl_text.h"
#include "platform/report/report_export.h"

#include "gl_device.h"
#include "gl_report.h"
#include "gl_shader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

const std::size_t kStreamBytes = 256 * 1024;
const std::size_t kVertexBytes = 4 * sizeof(float);
// Uploads kept for drawing again: as many as the draws of a frame with the help page shown.
const std::size_t kKeptUploads = 8;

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
    if (m_building)
        GlDropProgram(m_building);
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    if (m_vbo)
        glDeleteBuffers(1, &m_vbo);
    const HostGlContext *context = m_context;
    *this = GlTextRenderer(m_gl);
    m_context = context;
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
    GlForgetErrors();
    Atlas atlas{0, width, height, {}};
    atlas.coverage.assign(static_cast<std::size_t>(width) * height, 0);
    glGenTextures(1, &atlas.name);
    m_gl->EditTexture(kTextUnit, atlas.name);
    // Uncovered, as the gaps between glyphs must stay. WebGL gives new storage cleared, and
    // sending the zeros would only make the browser's GPU process copy them in first.
    if (kGlPage) {
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_R8, width, height);
    } else {
        std::vector<std::uint8_t> empty(static_cast<std::size_t>(width) * height, 0);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     empty.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (GlTakeError() != GL_NO_ERROR) {
        glDeleteTextures(1, &atlas.name);
        ReportOnce("GlCreateCoverageAtlas: no video memory for the atlas");
        return 0;
    }
    const unsigned handle = m_next++;
    m_atlases[handle] = atlas;
    StartProgram();
    return handle;
}

const GlTextRenderer::Atlas *GlTextRenderer::Find(unsigned atlas, int x, int y, int width,
                                                  int height) const
{
    auto it = m_atlases.find(atlas);
    if (it == m_atlases.end() || x < 0 || y < 0 || width < 1 || height < 1 ||
        x + width > it->second.width || y + height > it->second.height)
        return nullptr;
    return &it->second;
}

bool GlTextRenderer::ChangedArea(unsigned atlas, int x, int y, int width, int height,
                                 const std::uint8_t *coverage, GlAtlasArea *area) const
{
    const Atlas *found = coverage ? Find(atlas, x, y, width, height) : nullptr;
    if (!found)
        return false;
    int left = width, right = -1, top = height, bottom = -1;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *held =
            &found->coverage[static_cast<std::size_t>(y + row) * found->width + x];
        const std::uint8_t *given = coverage + static_cast<std::size_t>(row) * width;
        for (int column = 0; column < width; ++column) {
            if (held[column] == given[column])
                continue;
            left = std::min(left, column);
            right = std::max(right, column);
            top = std::min(top, row);
            bottom = std::max(bottom, row);
        }
    }
    if (right < 0)
        return false;
    const float w = static_cast<float>(found->width), h = static_cast<float>(found->height);
    *area = {(x + left - 0.25f) / w, (y + top - 0.25f) / h, (x + right + 1.25f) / w,
             (y + bottom + 1.25f) / h};
    return true;
}

bool GlTextRenderer::UpdateAtlas(unsigned atlas, int x, int y, int width, int height,
                                 const std::uint8_t *coverage)
{
    if (!coverage || !Holds(atlas, x, y, width, height)) {
        ReportOnce("GlUpdateCoverageAtlas: no such atlas or rectangle outside it");
        return false;
    }
    Atlas &found = m_atlases.find(atlas)->second;
    for (int row = 0; row < height; ++row) {
        const std::uint8_t *given = coverage + static_cast<std::size_t>(row) * width;
        std::copy(given, given + width,
                  &found.coverage[static_cast<std::size_t>(y + row) * found.width + x]);
    }
    m_gl->EditTexture(kTextUnit, found.name);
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

void GlTextRenderer::StartProgram()
{
    if (!m_program && !m_building && Parked().count(m_context) == 0)
        m_building = GlStartProgram(kTextVertex, kTextFragment);
}

bool GlTextRenderer::Prepare()
{
    if (m_program)
        return true;
    const auto parked = Parked().find(m_context);
    if (parked != Parked().end()) {
        m_program = parked->second;
        Parked().erase(parked);
    } else {
        StartProgram();
        std::string why;
        const GLuint built = m_building;
        m_building = 0;
        if (!GlFinishProgram(built, &why)) {
            ReportOnce("GlDrawText: " + why);
            return false;
        }
        m_program = built;
    }
    m_uColor = glGetUniformLocation(m_program, "u_color");
    m_gl->UseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_atlas"), static_cast<GLint>(kTextUnit));
    glGenVertexArrays(1, &m_vao);
    glGenBuffers(1, &m_vbo);
    m_gl->BindVertexArray(m_vao);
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

GLint GlTextRenderer::Stream(const GlTextQuad *quads, int count, int width, int height,
                             bool topFirst)
{
    const std::size_t quadBytes = static_cast<std::size_t>(count) * sizeof(GlTextQuad);
    for (const Upload &upload : m_uploads) {
        if (upload.width == width && upload.height == height && upload.topFirst == topFirst &&
            upload.quads.size() == static_cast<std::size_t>(count) &&
            std::memcmp(upload.quads.data(), quads, quadBytes) == 0)
            return upload.first;
    }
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
    const std::size_t bytes = vertices.size() * sizeof(float);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    if (m_vboUsed + bytes > m_vboSize) {
        m_vboSize = std::max(kStreamBytes, bytes);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_vboSize), nullptr, GL_STREAM_DRAW);
        m_vboUsed = 0;
        m_uploads.clear();
    }
    // WebGL maps no buffers (emscripten's stand-in takes only whole-buffer maps, with a console
    // error for others): there the data goes by glBufferSubData.
    void *to = kGlPage ? nullptr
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
    if (m_uploads.size() == kKeptUploads)
        m_uploads.erase(m_uploads.begin());
    m_uploads.push_back(
        {std::vector<GlTextQuad>(quads, quads + count), width, height, topFirst, first});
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

    m_gl->UseProgram(m_program);
    if (!m_colorSent || color != m_color) {
        glUniform4f(m_uColor, ((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                    (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        m_colorSent = true;
        m_color = color;
    }
    m_gl->BindVertexArray(m_vao);
    const GLint first = Stream(quads, count, width, height, topFirst);
    m_gl->BindTexture(kTextUnit, it->second.name);
    m_gl->BindSampler(kTextUnit, 0);
    m_gl->Set(GlState::kDepthTest, false);
    m_gl->Set(GlState::kCullFace, false);
    m_gl->PolygonMode(GL_FILL);
    m_gl->Set(GlState::kBlend, true);
    m_gl->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Quads wholly inside the clip need no scissor: no pixel they cover lies outside it.
    bool inside = true;
    for (int i = 0; i < count && inside; ++i) {
        const GlTextQuad &q = quads[i];
        inside = std::min(q.x0, q.x1) >= left && std::max(q.x0, q.x1) <= right &&
                 std::min(q.y0, q.y1) >= top && std::max(q.y0, q.y1) <= bottom;
    }
    if (!inside) {
        m_gl->Set(GlState::kScissorTest, true);
        m_gl->Scissor(left, topFirst ? top : height - bottom, right - left, bottom - top);
    }
    glDrawArrays(GL_TRIANGLES, first, count * 6);
    m_gl->Set(GlState::kScissorTest, false);
    return D3D_OK;
}

unsigned GlCreateCoverageAtlas(IDirect3DDevice8 *device, int width, int height)
{
    GlDevice *owner = GlTextDevice(device, "GlCreateCoverageAtlas");
    if (!owner)
        return 0;
    return owner->Text().CreateAtlas(width, height);
}

void GlUpdateCoverageAtlas(IDirect3DDevice8 *device, unsigned atlas, int x, int y, int width,
                           int height, const std::uint8_t *coverage)
{
    GlDevice *owner = GlTextDevice(device, "GlUpdateCoverageAtlas");
    if (!owner)
        return;
    // Only a frame that samples the texels that change needs to be kept from the change: the
    // font adds glyphs in texels no quad has read yet.
    GlTextRenderer &text = owner->Text();
    GlAtlasArea area{};
    if (text.ChangedArea(atlas, x, y, width, height, coverage, &area))
        owner->BeforeResourceChange(GlResource::kAtlas, atlas, &area);
    else if (coverage && text.Holds(atlas, x, y, width, height))
        return; // the atlas holds this coverage already
    text.UpdateAtlas(atlas, x, y, width, height, coverage);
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
