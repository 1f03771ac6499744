#include "gl_pipeline.h"

#include "platform/hooks/hooks.h"

#include "gl_shader.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Positions and normals go through Direct3D's row-vector matrices: their memory is already
// column-major for GL's column vectors, so `m * v` here is Direct3D's `v * M`. Lighting runs in
// camera space; the colour is clamped per vertex as the fixed-function pipeline does.
const char *const kVertexSource = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_texCoord;
uniform mat4 u_wvp;
uniform mat4 u_wv;
uniform bool u_lighting;
uniform vec3 u_base;
uniform vec3 u_diffuse;
uniform vec3 u_toLight;
uniform float u_alpha;
uniform float u_yScale;
out vec4 v_color;
flat out vec4 v_flatColor;
out vec2 v_texCoord;
void main()
{
    vec4 color = vec4(1.0);
    if (u_lighting) {
        vec3 n = mat3(u_wv) * a_normal;
        float len = length(n);
        if (len > 0.0)
            n /= len;
        color = vec4(clamp(u_base + u_diffuse * max(dot(n, u_toLight), 0.0), 0.0, 1.0), u_alpha);
    }
    v_color = color;
    v_flatColor = color;
    v_texCoord = a_texCoord;
    vec4 p = u_wvp * vec4(a_position, 1.0);
    // Direct3D's clip depth runs 0..w, GL's -w..w; y is negated for images stored top row first.
    gl_Position = vec4(p.x, u_yScale * p.y, 2.0 * p.z - p.w, p.w);
    // Points are one pixel, as Direct3D's; GL ES leaves their size to the shader.
    gl_PointSize = 1.0;
}
)";

// Stage 0 only: CURRENT is the diffuse colour there. Each colour-op setting gets a fragment
// shader of its own (DIFFUSE and RESULT defined in front of this text) instead of branching on
// uniforms, because Mesa's software renderer pays for every branch of such a test at every pixel.
const char *const kFragmentBody = R"(
in vec4 v_color;
flat in vec4 v_flatColor;
in vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 o_color;
void main()
{
    vec4 diffuse = DIFFUSE;
    vec4 texel = texture(u_texture, v_texCoord);
    o_color = RESULT;
}
)";

// What a fragment shader depends on, as bits: the op (0 DISABLE or one not supported, which
// pass the diffuse colour on; 1 SELECTARG1; 2 SELECTARG2; 3 MODULATE), then whether argument 1
// and argument 2 are the texture, then flat shading.
constexpr unsigned kStageOp = 3;
constexpr unsigned kStageArg1Texture = 4;
constexpr unsigned kStageArg2Texture = 8;
constexpr unsigned kStageFlat = 16;

unsigned GlStageKey(DWORD op, DWORD arg1, DWORD arg2, bool flat)
{
    unsigned key = flat ? kStageFlat : 0u;
    const unsigned texture1 = arg1 == D3DTA_TEXTURE ? kStageArg1Texture : 0u;
    const unsigned texture2 = arg2 == D3DTA_TEXTURE ? kStageArg2Texture : 0u;
    if (op == D3DTOP_SELECTARG1)
        key |= 1 | texture1;
    else if (op == D3DTOP_SELECTARG2)
        key |= 2 | texture2;
    else if (op == D3DTOP_MODULATE)
        key |= 3 | texture1 | texture2;
    return key;
}

std::string GlFragmentSource(unsigned key)
{
    const char *arg1 = key & kStageArg1Texture ? "texel" : "diffuse";
    const char *arg2 = key & kStageArg2Texture ? "texel" : "diffuse";
    std::string result = "diffuse";
    if ((key & kStageOp) == 1)
        result = std::string("vec4(") + arg1 + ".rgb, diffuse.a * texel.a)";
    else if ((key & kStageOp) == 2)
        result = std::string("vec4(") + arg2 + ".rgb, diffuse.a * texel.a)";
    else if ((key & kStageOp) == 3)
        result = std::string("vec4(") + arg1 + ".rgb * " + arg2 + ".rgb, diffuse.a * texel.a)";
    return std::string("#define DIFFUSE ") + (key & kStageFlat ? "v_flatColor" : "v_color") +
           "\n#define RESULT " + result + "\n" + kFragmentBody;
}

GLenum GlCompareFunc(D3DCMPFUNC func)
{
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    case D3DCMP_ALWAYS:
        break;
    }
    return GL_ALWAYS;
}

D3DMATRIX GlIdentity()
{
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

void GlSetFlag(GLenum capability, bool on)
{
    on ? glEnable(capability) : glDisable(capability);
}

} // namespace

D3DMATRIX GlMultiply(const D3DMATRIX &a, const D3DMATRIX &b)
{
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

std::map<const HostGlContext *, std::map<unsigned, GlPipeline::GlProgram>> &GlPipeline::Parked()
{
    static std::map<const HostGlContext *, std::map<unsigned, GlProgram>> parked;
    return parked;
}

void GlPipeline::ForgetParked(const HostGlContext *context)
{
    Parked().erase(context); // went with their context
}

bool GlPipeline::Create(const HostGlContext *context, std::string *why)
{
    const auto parked = Parked().find(context);
    if (parked != Parked().end()) {
        m_programs = std::move(parked->second);
        Parked().erase(parked);
    }
    // The default stage's program now: a shader that cannot be built fails the device here.
    if (!Select(GlStageKey(m_state.colorOp, m_state.arg1, m_state.arg2, m_state.flat), why))
        return false;
    glGenVertexArrays(1, &m_vao);
    glGenSamplers(1, &m_sampler);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    m_state.world = m_state.view = m_state.projection = GlIdentity();
    m_state.light.Type = D3DLIGHT_DIRECTIONAL;
    m_state.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    m_state.light.Direction = {0.0f, 0.0f, 1.0f};
    ForgetGlState();
    return true;
}

bool GlPipeline::Select(unsigned key, std::string *why)
{
    if (m_program && key == m_programKey)
        return true;
    auto found = m_programs.find(key);
    if (found == m_programs.end()) {
        GlProgram made;
        made.name = GlBuildProgram(kVertexSource, GlFragmentSource(key).c_str(), why);
        if (!made.name)
            return false;
        made.uWvp = glGetUniformLocation(made.name, "u_wvp");
        made.uWv = glGetUniformLocation(made.name, "u_wv");
        made.uLighting = glGetUniformLocation(made.name, "u_lighting");
        made.uBase = glGetUniformLocation(made.name, "u_base");
        made.uDiffuse = glGetUniformLocation(made.name, "u_diffuse");
        made.uToLight = glGetUniformLocation(made.name, "u_toLight");
        made.uAlpha = glGetUniformLocation(made.name, "u_alpha");
        made.uYScale = glGetUniformLocation(made.name, "u_yScale");
        glUseProgram(made.name);
        glUniform1i(glGetUniformLocation(made.name, "u_texture"), 0);
        m_have.program = static_cast<int>(made.name);
        found = m_programs.emplace(key, made).first;
        HookPhase("shader");
    }
    m_program = &found->second;
    m_programKey = key;
    // Uniforms belong to each program: the one taken up has not seen the latest values.
    m_transformsDirty = m_lightingDirty = true;
    return true;
}

void GlPipeline::Destroy(const HostGlContext *parkWith)
{
    if (parkWith) {
        Parked()[parkWith] = std::move(m_programs);
    } else {
        for (const auto &entry : m_programs)
            glDeleteProgram(entry.second.name);
    }
    if (m_vao)
        glDeleteVertexArrays(1, &m_vao);
    if (m_sampler)
        glDeleteSamplers(1, &m_sampler);
    if (m_white)
        glDeleteTextures(1, &m_white);
    *this = GlPipeline();
}

void GlPipeline::SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX &matrix)
{
    ++m_version;
    if (kind == D3DTS_WORLD)
        m_state.world = matrix;
    else if (kind == D3DTS_VIEW)
        m_state.view = matrix;
    else
        m_state.projection = matrix;
    m_transformsDirty = true;
    if (kind == D3DTS_VIEW)
        m_lightingDirty = true; // the light's direction is taken into camera space
}

void GlPipeline::SetMaterial(const D3DMATERIAL8 &material)
{
    ++m_version;
    m_state.material = material;
    m_lightingDirty = true;
}

void GlPipeline::SetLight(const D3DLIGHT8 &light)
{
    ++m_version;
    m_state.light = light;
    m_lightingDirty = true;
}

void GlPipeline::SetLightOn(bool on)
{
    ++m_version;
    m_lightingDirty |= on != m_state.lightOn;
    m_state.lightOn = on;
}

void GlPipeline::SetLighting(bool on)
{
    ++m_version;
    m_lightingDirty |= on != m_state.lighting;
    m_state.lighting = on;
}

void GlPipeline::SetAmbient(D3DCOLOR ambient)
{
    ++m_version;
    m_lightingDirty |= ambient != m_state.ambient;
    m_state.ambient = ambient;
}

void GlPipeline::SetFlatShading(bool flat)
{
    ++m_version;
    m_state.flat = flat;
}

void GlPipeline::SetDepthFunc(D3DCMPFUNC func)
{
    ++m_version;
    m_state.raster.depthFunc = GlCompareFunc(func);
}

void GlPipeline::SetFillMode(D3DFILLMODE mode)
{
    ++m_version;
    m_state.raster.fillMode = mode == D3DFILL_POINT       ? GL_POINT
                              : mode == D3DFILL_WIREFRAME ? GL_LINE
                                                          : GL_FILL;
}

void GlPipeline::SetCullMode(D3DCULL mode)
{
    ++m_version;
    m_state.raster.cullMode = mode;
}

void GlPipeline::SetColorOp(DWORD op, DWORD arg1, DWORD arg2)
{
    if (op == m_state.colorOp && arg1 == m_state.arg1 && arg2 == m_state.arg2)
        return;
    ++m_version;
    m_state.colorOp = op;
    m_state.arg1 = arg1;
    m_state.arg2 = arg2;
}

void GlPipeline::SetFilters(DWORD minFilter, DWORD magFilter, DWORD mipFilter)
{
    if (minFilter == m_state.minFilter && magFilter == m_state.magFilter &&
        mipFilter == m_state.mipFilter)
        return;
    ++m_version;
    m_state.minFilter = minFilter;
    m_state.magFilter = magFilter;
    m_state.mipFilter = mipFilter;
    m_samplerDirty = true;
}

void GlPipeline::Restore(const State &state)
{
    m_state = state;
    ++m_version;
    m_transformsDirty = m_lightingDirty = m_samplerDirty = true;
    ForgetGlState();
}

void GlPipeline::SetTopFirst(bool topFirst)
{
    if (topFirst == m_topFirst)
        return;
    m_topFirst = topFirst;
    m_transformsDirty = true;
    m_have.cullMode = -1;
}

void GlPipeline::ForgetGlState()
{
    m_have = RasterState();
    m_streamVbo = 0;
}

void GlPipeline::UploadTransforms()
{
    const D3DMATRIX worldView = GlMultiply(m_state.world, m_state.view);
    const D3DMATRIX wvp = GlMultiply(worldView, m_state.projection);
    glUniformMatrix4fv(m_program->uWvp, 1, GL_FALSE, &wvp.m[0][0]);
    glUniformMatrix4fv(m_program->uWv, 1, GL_FALSE, &worldView.m[0][0]);
    glUniform1f(m_program->uYScale, m_topFirst ? -1.0f : 1.0f);
}

void GlPipeline::UploadLighting()
{
    glUniform1i(m_program->uLighting, m_state.lighting ? 1 : 0);
    const D3DCOLORVALUE &ma = m_state.material.Ambient;
    const D3DCOLORVALUE &md = m_state.material.Diffuse;
    const D3DCOLORVALUE &me = m_state.material.Emissive;
    const float ar = ((m_state.ambient >> 16) & 0xFF) / 255.0f;
    const float ag = ((m_state.ambient >> 8) & 0xFF) / 255.0f;
    const float ab = (m_state.ambient & 0xFF) / 255.0f;
    float base[3] = {me.r + ma.r * ar, me.g + ma.g * ag, me.b + ma.b * ab};
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    float toLight[3] = {0.0f, 0.0f, 0.0f};
    if (m_state.lightOn) {
        base[0] += m_state.light.Ambient.r * ma.r;
        base[1] += m_state.light.Ambient.g * ma.g;
        base[2] += m_state.light.Ambient.b * ma.b;
        diffuse[0] = m_state.light.Diffuse.r * md.r;
        diffuse[1] = m_state.light.Diffuse.g * md.g;
        diffuse[2] = m_state.light.Diffuse.b * md.b;
        // The direction the light travels, into camera space, reversed and made unit.
        const D3DVECTOR &d = m_state.light.Direction;
        const float(*v)[4] = m_state.view.m;
        float x = d.x * v[0][0] + d.y * v[1][0] + d.z * v[2][0];
        float y = d.x * v[0][1] + d.y * v[1][1] + d.z * v[2][1];
        float z = d.x * v[0][2] + d.y * v[1][2] + d.z * v[2][2];
        const float len = std::sqrt(x * x + y * y + z * z);
        if (len > 0.0f) {
            toLight[0] = -x / len;
            toLight[1] = -y / len;
            toLight[2] = -z / len;
        }
    }
    glUniform3fv(m_program->uBase, 1, base);
    glUniform3fv(m_program->uDiffuse, 1, diffuse);
    glUniform3fv(m_program->uToLight, 1, toLight);
    glUniform1f(m_program->uAlpha, md.a);
}

void GlPipeline::UpdateSampler()
{
    GLint minFilter = GL_NEAREST;
    const bool linear = m_state.minFilter == D3DTEXF_LINEAR;
    if (m_state.mipFilter == D3DTEXF_LINEAR)
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    else if (m_state.mipFilter == D3DTEXF_POINT)
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = linear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER,
                        m_state.magFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
}

bool GlPipeline::Apply(GLuint vbo, unsigned stride, GLuint texture, std::string *why)
{
    if (!Select(GlStageKey(m_state.colorOp, m_state.arg1, m_state.arg2, m_state.flat), why))
        return false;
    if (m_have.program != static_cast<int>(m_program->name)) {
        glUseProgram(m_program->name);
        m_have.program = static_cast<int>(m_program->name);
    }
    if (m_transformsDirty) {
        UploadTransforms();
        m_transformsDirty = false;
    }
    if (m_lightingDirty) {
        UploadLighting();
        m_lightingDirty = false;
    }
    if (m_samplerDirty) {
        UpdateSampler();
        m_samplerDirty = false;
    }

    if (m_have.vao != static_cast<int>(m_vao)) {
        glBindVertexArray(m_vao);
        m_have.vao = static_cast<int>(m_vao);
        m_streamVbo = 0;
    }
    if (vbo != m_streamVbo || stride != m_streamStride) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        const GLsizei s = static_cast<GLsizei>(stride);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void *>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void *>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void *>(24));
        for (GLuint i = 0; i < 3; ++i)
            glEnableVertexAttribArray(i);
        m_streamVbo = vbo;
        m_streamStride = stride;
    }

    const GLuint bound = texture ? texture : m_white;
    if (m_have.texture != static_cast<int>(bound)) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, bound);
        m_have.texture = static_cast<int>(bound);
    }
    if (m_have.sampler != static_cast<int>(m_sampler)) {
        glBindSampler(0, m_sampler);
        m_have.sampler = static_cast<int>(m_sampler);
    }

    if (m_have.depthTest != m_state.raster.depthTest) {
        GlSetFlag(GL_DEPTH_TEST, m_state.raster.depthTest);
        m_have.depthTest = m_state.raster.depthTest;
    }
    if (m_have.depthFunc != static_cast<int>(m_state.raster.depthFunc)) {
        glDepthFunc(m_state.raster.depthFunc);
        m_have.depthFunc = static_cast<int>(m_state.raster.depthFunc);
    }
    if (m_have.depthWrite != m_state.raster.depthWrite) {
        glDepthMask(m_state.raster.depthWrite ? GL_TRUE : GL_FALSE);
        m_have.depthWrite = m_state.raster.depthWrite;
    }
    if (m_have.fillMode != static_cast<int>(m_state.raster.fillMode)) {
        GlSetPolygonMode(m_state.raster.fillMode);
        m_have.fillMode = static_cast<int>(m_state.raster.fillMode);
    }
    if (m_have.cullMode != static_cast<int>(m_state.raster.cullMode)) {
        // Direct3D culls by the winding seen on screen, y down: CCW drops counter-clockwise
        // triangles. GL's window y runs up, so a window sees every winding reversed; an image
        // stored top first sees it as Direct3D does.
        GlSetFlag(GL_CULL_FACE, m_state.raster.cullMode != D3DCULL_NONE);
        glCullFace(GL_BACK);
        const bool clockwiseFront = (m_state.raster.cullMode == D3DCULL_CW) == m_topFirst;
        glFrontFace(clockwiseFront ? GL_CW : GL_CCW);
        m_have.cullMode = static_cast<int>(m_state.raster.cullMode);
    }
    return true;
}
