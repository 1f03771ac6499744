// SPDX-License-Identifier: MIT
#include "gl_pipeline.h"

#include "platform/hooks/hooks_export.h"

#include "gl_shader.h"

#include <cmath>
#include <cstddef>
#include <string>

namespace {

// Positions and normals go through Direct3D's row-vector matrices: their memory is already
// column-major for GL's column vectors, so `m * v` here is Direct3D's `v * M`. Lighting (LIT)
// runs in camera space; the colour is clamped per vertex as the fixed-function pipeline does.
// Without lighting the colour is white, a constant of the fragment shader. COLOR is the colour's
// qualifier (flat shading), TEXCOORD passes the texture coordinates on for a stage that samples.
const char *const kVertexBody = R"(
layout(location = 0) in vec3 a_position;
uniform mat4 u_wvp;
uniform float u_yScale;
#ifdef LIT
layout(location = 1) in vec3 a_normal;
uniform mat4 u_wv;
uniform vec3 u_base;
uniform vec3 u_diffuse;
uniform vec3 u_toLight;
uniform float u_alpha;
COLOR out vec4 v_color;
#endif
#ifdef TEXCOORD
layout(location = 2) in vec2 a_texCoord;
out vec2 v_texCoord;
#endif
void main()
{
#ifdef LIT
    vec3 n = mat3(u_wv) * a_normal;
    float len = length(n);
    n = len > 0.0 ? n / len : n;
    v_color = vec4(clamp(u_base + u_diffuse * max(dot(n, u_toLight), 0.0), 0.0, 1.0), u_alpha);
#endif
#ifdef TEXCOORD
    v_texCoord = a_texCoord;
#endif
    vec4 p = u_wvp * vec4(a_position, 1.0);
    // Direct3D's clip depth runs 0..w, GL's -w..w; y is negated for images stored top row first.
    gl_Position = vec4(p.x, u_yScale * p.y, 2.0 * p.z - p.w, p.w);
    // Points are one pixel, as Direct3D's; GL ES leaves their size to the shader.
    gl_PointSize = 1.0;
}
)";

// Stage 0 only: CURRENT is the diffuse colour there. RESULT is the colour op's, with the
// texel where it reads the texture.
const char *const kFragmentBody = R"(
#ifdef LIT
COLOR in vec4 v_color;
#define DIFFUSE v_color
#else
#define DIFFUSE vec4(1.0)
#endif
#ifdef TEXCOORD
in vec2 v_texCoord;
uniform sampler2D u_texture;
#endif
out vec4 o_color;
void main()
{
    vec4 diffuse = DIFFUSE;
#ifdef TEXCOORD
    vec4 texel = texture(u_texture, v_texCoord);
#endif
    o_color = RESULT;
}
)";

// What a program depends on, as bits: the op (0 DISABLE or one not supported, which pass the
// diffuse colour on; 1 SELECTARG1; 2 SELECTARG2; 3 MODULATE), then whether argument 1 and
// argument 2 are the texture, then flat shading and lighting. Unlit, every vertex is white and
// flat shading changes nothing.
constexpr unsigned kStageOp = 3;
constexpr unsigned kStageArg1Texture = 4;
constexpr unsigned kStageArg2Texture = 8;
constexpr unsigned kStageFlat = 16;
constexpr unsigned kStageLit = 32;

unsigned GlProgramKey(const GlPipeline::State &state)
{
    unsigned key = state.lighting ? kStageLit | (state.flat ? kStageFlat : 0u) : 0u;
    const unsigned texture1 = state.arg1 == D3DTA_TEXTURE ? kStageArg1Texture : 0u;
    const unsigned texture2 = state.arg2 == D3DTA_TEXTURE ? kStageArg2Texture : 0u;
    if (state.colorOp == D3DTOP_SELECTARG1)
        key |= 1 | texture1;
    else if (state.colorOp == D3DTOP_SELECTARG2)
        key |= 2 | texture2;
    else if (state.colorOp == D3DTOP_MODULATE)
        key |= 3 | texture1 | texture2;
    return key;
}

// The lines in front of both shaders' bodies for a key.
std::string GlDefines(unsigned key)
{
    std::string defines;
    if (key & kStageLit)
        defines +=
            std::string("#define LIT\n#define COLOR ") + (key & kStageFlat ? "flat" : "") + "\n";
    if (key & kStageOp)
        defines += "#define TEXCOORD\n";
    return defines;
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
    return GlDefines(key) + "#define RESULT " + result + "\n" + kFragmentBody;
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

bool GlPipeline::Create(const HostGlContext *context, GlState *gl, std::string *why)
{
    m_gl = gl;
    const auto parked = Parked().find(context);
    if (parked != Parked().end()) {
        m_programs = std::move(parked->second);
        Parked().erase(parked);
        // Their uniforms hold the last device's values.
        for (auto &entry : m_programs) {
            GlProgram &program = entry.second;
            program.transformsHeld = program.lightingHeld = 0;
            program.yScaleHeld = 0.0f;
        }
    }
    // The default states' program now: a shader that cannot be built fails the device here. A
    // page's programs are built in the browser's GPU process, and asking whether one linked waits
    // for it: the page asks at the program's first draw, and the process builds it meanwhile.
    if (kGlPage)
        Start(GlProgramKey(m_state));
    else if (!Select(GlProgramKey(m_state), why))
        return false;
    glGenVertexArrays(1, &m_vao);
    glGenSamplers(1, &m_sampler);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    m_gl->EditTexture(kSceneUnit, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    m_state.world = m_state.view = m_state.projection = GlIdentity();
    m_state.light.Type = D3DLIGHT_DIRECTIONAL;
    m_state.light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    m_state.light.Direction = {0.0f, 0.0f, 1.0f};
    ForgetGlState();
    return true;
}

GlPipeline::GlProgram &GlPipeline::Start(unsigned key)
{
    auto found = m_programs.find(key);
    if (found == m_programs.end()) {
        GlProgram made;
        made.lit = (key & kStageLit) != 0;
        const std::string vertex = GlDefines(key) + kVertexBody;
        made.name = GlStartProgram(vertex.c_str(), GlFragmentSource(key).c_str());
        found = m_programs.emplace(key, made).first;
    }
    return found->second;
}

bool GlPipeline::Select(unsigned key, std::string *why)
{
    if (m_program && key == m_programKey)
        return true;
    GlProgram &program = Start(key);
    if (!program.linked && !Finish(&program, why)) {
        m_programs.erase(key);
        return false;
    }
    m_program = &program;
    m_programKey = key;
    return true;
}

bool GlPipeline::Finish(GlProgram *program, std::string *why)
{
    const GLuint name = program->name;
    if (!GlFinishProgram(name, why))
        return false;
    program->uWvp = glGetUniformLocation(name, "u_wvp");
    program->uWv = glGetUniformLocation(name, "u_wv");
    program->uBase = glGetUniformLocation(name, "u_base");
    program->uDiffuse = glGetUniformLocation(name, "u_diffuse");
    program->uToLight = glGetUniformLocation(name, "u_toLight");
    program->uAlpha = glGetUniformLocation(name, "u_alpha");
    program->uYScale = glGetUniformLocation(name, "u_yScale");
    const GLint texture = glGetUniformLocation(name, "u_texture");
    if (texture >= 0) {
        m_gl->UseProgram(name);
        glUniform1i(texture, static_cast<GLint>(kSceneUnit));
    }
    program->linked = true;
    HookPhase("shader");
    return true;
}

void GlPipeline::Destroy(const HostGlContext *parkWith)
{
    if (parkWith) {
        Parked()[parkWith] = std::move(m_programs);
    } else {
        for (const auto &entry : m_programs) {
            if (entry.second.linked)
                glDeleteProgram(entry.second.name);
            else
                GlDropProgram(entry.second.name);
        }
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
    ++m_transforms;
    if (kind == D3DTS_VIEW)
        ++m_lighting; // the light's direction is taken into camera space
}

void GlPipeline::SetMaterial(const D3DMATERIAL8 &material)
{
    ++m_version;
    m_state.material = material;
    ++m_lighting;
}

void GlPipeline::SetLight(const D3DLIGHT8 &light)
{
    ++m_version;
    m_state.light = light;
    ++m_lighting;
}

void GlPipeline::SetLightOn(bool on)
{
    if (on == m_state.lightOn)
        return;
    ++m_version;
    ++m_lighting;
    m_state.lightOn = on;
}

void GlPipeline::SetLighting(bool on)
{
    if (on == m_state.lighting)
        return;
    ++m_version;
    m_state.lighting = on;
}

void GlPipeline::SetAmbient(D3DCOLOR ambient)
{
    if (ambient == m_state.ambient)
        return;
    ++m_version;
    ++m_lighting;
    m_state.ambient = ambient;
}

void GlPipeline::SetFlatShading(bool flat)
{
    if (flat == m_state.flat)
        return;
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
    const GLenum fill = mode == D3DFILL_POINT       ? GL_POINT
                        : mode == D3DFILL_WIREFRAME ? GL_LINE
                                                    : GL_FILL;
    if (fill == m_state.raster.fillMode)
        return;
    ++m_version;
    m_state.raster.fillMode = fill;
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
}

void GlPipeline::Restore(const State &state)
{
    m_state = state;
    ++m_version;
    ++m_transforms;
    ++m_lighting;
}

void GlPipeline::SetTopFirst(bool topFirst)
{
    if (topFirst == m_topFirst)
        return;
    m_topFirst = topFirst;
}

void GlPipeline::ForgetGlState()
{
    if (m_gl)
        m_gl->Forget();
    m_streamVbo = 0;
}

void GlPipeline::UploadTransforms(GlProgram &program)
{
    const D3DMATRIX worldView = GlMultiply(m_state.world, m_state.view);
    const D3DMATRIX wvp = GlMultiply(worldView, m_state.projection);
    glUniformMatrix4fv(program.uWvp, 1, GL_FALSE, &wvp.m[0][0]);
    if (program.lit)
        glUniformMatrix4fv(program.uWv, 1, GL_FALSE, &worldView.m[0][0]);
    program.transformsHeld = m_transforms;
}

void GlPipeline::UploadLighting(GlProgram &program)
{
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
    glUniform3fv(program.uBase, 1, base);
    glUniform3fv(program.uDiffuse, 1, diffuse);
    glUniform3fv(program.uToLight, 1, toLight);
    glUniform1f(program.uAlpha, md.a);
    program.lightingHeld = m_lighting;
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
    const GLint magFilter = m_state.magFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST;
    if (minFilter != m_samplerSent[0])
        glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    if (magFilter != m_samplerSent[1])
        glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER, magFilter);
    m_samplerSent[0] = minFilter;
    m_samplerSent[1] = magFilter;
}

bool GlPipeline::Apply(GLuint vbo, unsigned stride, GLuint texture, std::string *why)
{
    if (m_applied.valid && m_applied.version == m_version && m_applied.changes == m_gl->Changes() &&
        m_applied.texture == texture && m_applied.topFirst == m_topFirst && vbo == m_streamVbo &&
        stride == m_streamStride)
        return true;
    if (!Select(GlProgramKey(m_state), why))
        return false;
    GlProgram &program = *m_program;
    m_gl->UseProgram(program.name);
    if (program.transformsHeld != m_transforms)
        UploadTransforms(program);
    const float yScale = m_topFirst ? -1.0f : 1.0f;
    if (program.yScaleHeld != yScale) {
        glUniform1f(program.uYScale, yScale);
        program.yScaleHeld = yScale;
    }
    if (program.lit && program.lightingHeld != m_lighting)
        UploadLighting(program);
    UpdateSampler();

    m_gl->BindVertexArray(m_vao);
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

    m_gl->BindTexture(kSceneUnit, texture ? texture : m_white);
    m_gl->BindSampler(kSceneUnit, m_sampler);

    const WantedRaster &raster = m_state.raster;
    m_gl->Set(GlState::kDepthTest, raster.depthTest);
    m_gl->DepthFunc(raster.depthFunc);
    m_gl->DepthMask(raster.depthWrite);
    m_gl->Set(GlState::kBlend, false);
    m_gl->Set(GlState::kScissorTest, false);
    m_gl->PolygonMode(raster.fillMode);
    // Direct3D culls by the winding seen on screen, y down: CCW drops counter-clockwise
    // triangles. GL's window y runs up, so a window sees every winding reversed; an image
    // stored top first sees it as Direct3D does.
    m_gl->Set(GlState::kCullFace, raster.cullMode != D3DCULL_NONE);
    if (raster.cullMode != D3DCULL_NONE)
        m_gl->FrontFace((raster.cullMode == D3DCULL_CW) == m_topFirst ? GL_CW : GL_CCW);
    m_applied = {m_version, m_gl->Changes(), texture, m_topFirst, true};
    return true;
}
