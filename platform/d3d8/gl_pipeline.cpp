#include "gl_pipeline.h"

#include "gl_shader.h"

#include <cmath>
#include <cstddef>

namespace {

// Positions and normals go through Direct3D's row-vector matrices: their memory is already
// column-major for GL's column vectors, so `m * v` here is Direct3D's `v * M`. Lighting runs in
// camera space; the colour is clamped per vertex as the fixed-function pipeline does.
const char *g_vertexSource = R"(#version 330 core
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
    gl_Position = vec4(p.x, -p.y, 2.0 * p.z - p.w, p.w);
}
)";

// Stage 0 only: CURRENT is the diffuse colour there. Op and argument numbers are Direct3D's.
const char *g_fragmentSource = R"(#version 330 core
in vec4 v_color;
flat in vec4 v_flatColor;
in vec2 v_texCoord;
uniform sampler2D u_texture;
uniform bool u_flat;
uniform int u_colorOp;
uniform int u_arg1;
uniform int u_arg2;
out vec4 o_color;
vec4 Argument(int which, vec4 diffuse, vec4 texel)
{
    return which == 2 ? texel : diffuse;
}
void main()
{
    vec4 diffuse = u_flat ? v_flatColor : v_color;
    vec4 texel = texture(u_texture, v_texCoord);
    vec4 a1 = Argument(u_arg1, diffuse, texel);
    vec4 a2 = Argument(u_arg2, diffuse, texel);
    if (u_colorOp == 4)
        o_color = vec4(a1.rgb * a2.rgb, diffuse.a * texel.a);
    else if (u_colorOp == 2)
        o_color = vec4(a1.rgb, diffuse.a * texel.a);
    else if (u_colorOp == 3)
        o_color = vec4(a2.rgb, diffuse.a * texel.a);
    else
        o_color = diffuse;
}
)";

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

bool GlPipeline::Create(std::string *why)
{
    m_program = GlBuildProgram(g_vertexSource, g_fragmentSource, why);
    if (!m_program)
        return false;
    m_uWvp = glGetUniformLocation(m_program, "u_wvp");
    m_uWv = glGetUniformLocation(m_program, "u_wv");
    m_uLighting = glGetUniformLocation(m_program, "u_lighting");
    m_uBase = glGetUniformLocation(m_program, "u_base");
    m_uDiffuse = glGetUniformLocation(m_program, "u_diffuse");
    m_uToLight = glGetUniformLocation(m_program, "u_toLight");
    m_uAlpha = glGetUniformLocation(m_program, "u_alpha");
    m_uFlat = glGetUniformLocation(m_program, "u_flat");
    m_uColorOp = glGetUniformLocation(m_program, "u_colorOp");
    m_uArg1 = glGetUniformLocation(m_program, "u_arg1");
    m_uArg2 = glGetUniformLocation(m_program, "u_arg2");
    glUseProgram(m_program);
    glUniform1i(glGetUniformLocation(m_program, "u_texture"), 0);

    glGenVertexArrays(1, &m_vao);
    glGenSamplers(1, &m_sampler);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m_white);
    glBindTexture(GL_TEXTURE_2D, m_white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);

    m_world = m_view = m_projection = GlIdentity();
    m_light.Type = D3DLIGHT_DIRECTIONAL;
    m_light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    m_light.Direction = {0.0f, 0.0f, 1.0f};
    ForgetGlState();
    return true;
}

void GlPipeline::Destroy()
{
    if (m_program)
        glDeleteProgram(m_program);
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
    if (kind == D3DTS_WORLD)
        m_world = matrix;
    else if (kind == D3DTS_VIEW)
        m_view = matrix;
    else
        m_projection = matrix;
    m_transformsDirty = true;
    if (kind == D3DTS_VIEW)
        m_lightingDirty = true; // the light's direction is taken into camera space
}

void GlPipeline::SetMaterial(const D3DMATERIAL8 &material)
{
    m_material = material;
    m_lightingDirty = true;
}

void GlPipeline::SetLight(const D3DLIGHT8 &light)
{
    m_light = light;
    m_lightingDirty = true;
}

void GlPipeline::SetLightOn(bool on)
{
    m_lightingDirty |= on != m_lightOn;
    m_lightOn = on;
}

void GlPipeline::SetLighting(bool on)
{
    m_lightingDirty |= on != m_lighting;
    m_lighting = on;
}

void GlPipeline::SetAmbient(D3DCOLOR ambient)
{
    m_lightingDirty |= ambient != m_ambient;
    m_ambient = ambient;
}

void GlPipeline::SetFlatShading(bool flat)
{
    m_stageDirty |= flat != m_flat;
    m_flat = flat;
}

void GlPipeline::SetDepthFunc(D3DCMPFUNC func)
{
    m_want.depthFunc = GlCompareFunc(func);
}

void GlPipeline::SetFillMode(D3DFILLMODE mode)
{
    m_want.fillMode = mode == D3DFILL_POINT       ? GL_POINT
                      : mode == D3DFILL_WIREFRAME ? GL_LINE
                                                  : GL_FILL;
}

void GlPipeline::SetCullMode(D3DCULL mode)
{
    m_want.cullMode = mode;
}

void GlPipeline::SetColorOp(DWORD op, DWORD arg1, DWORD arg2)
{
    if (op == m_colorOp && arg1 == m_arg1 && arg2 == m_arg2)
        return;
    m_colorOp = op;
    m_arg1 = arg1;
    m_arg2 = arg2;
    m_stageDirty = true;
}

void GlPipeline::SetFilters(DWORD minFilter, DWORD magFilter, DWORD mipFilter)
{
    if (minFilter == m_minFilter && magFilter == m_magFilter && mipFilter == m_mipFilter)
        return;
    m_minFilter = minFilter;
    m_magFilter = magFilter;
    m_mipFilter = mipFilter;
    m_samplerDirty = true;
}

void GlPipeline::ForgetGlState()
{
    m_have = RasterState();
    m_streamVbo = 0;
}

void GlPipeline::UploadTransforms()
{
    const D3DMATRIX worldView = GlMultiply(m_world, m_view);
    const D3DMATRIX wvp = GlMultiply(worldView, m_projection);
    glUniformMatrix4fv(m_uWvp, 1, GL_FALSE, &wvp.m[0][0]);
    glUniformMatrix4fv(m_uWv, 1, GL_FALSE, &worldView.m[0][0]);
}

void GlPipeline::UploadLighting()
{
    glUniform1i(m_uLighting, m_lighting ? 1 : 0);
    const D3DCOLORVALUE &ma = m_material.Ambient;
    const D3DCOLORVALUE &md = m_material.Diffuse;
    const D3DCOLORVALUE &me = m_material.Emissive;
    const float ar = ((m_ambient >> 16) & 0xFF) / 255.0f;
    const float ag = ((m_ambient >> 8) & 0xFF) / 255.0f;
    const float ab = (m_ambient & 0xFF) / 255.0f;
    float base[3] = {me.r + ma.r * ar, me.g + ma.g * ag, me.b + ma.b * ab};
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    float toLight[3] = {0.0f, 0.0f, 0.0f};
    if (m_lightOn) {
        base[0] += m_light.Ambient.r * ma.r;
        base[1] += m_light.Ambient.g * ma.g;
        base[2] += m_light.Ambient.b * ma.b;
        diffuse[0] = m_light.Diffuse.r * md.r;
        diffuse[1] = m_light.Diffuse.g * md.g;
        diffuse[2] = m_light.Diffuse.b * md.b;
        // The direction the light travels, into camera space, reversed and made unit.
        const D3DVECTOR &d = m_light.Direction;
        const float(*v)[4] = m_view.m;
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
    glUniform3fv(m_uBase, 1, base);
    glUniform3fv(m_uDiffuse, 1, diffuse);
    glUniform3fv(m_uToLight, 1, toLight);
    glUniform1f(m_uAlpha, md.a);
}

void GlPipeline::UploadStage()
{
    glUniform1i(m_uFlat, m_flat ? 1 : 0);
    glUniform1i(m_uColorOp, static_cast<GLint>(m_colorOp));
    glUniform1i(m_uArg1, static_cast<GLint>(m_arg1));
    glUniform1i(m_uArg2, static_cast<GLint>(m_arg2));
}

void GlPipeline::UpdateSampler()
{
    GLint minFilter = GL_NEAREST;
    const bool linear = m_minFilter == D3DTEXF_LINEAR;
    if (m_mipFilter == D3DTEXF_LINEAR)
        minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    else if (m_mipFilter == D3DTEXF_POINT)
        minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else
        minFilter = linear ? GL_LINEAR : GL_NEAREST;
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER,
                        m_magFilter == D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
}

void GlPipeline::Apply(GLuint vbo, unsigned stride, GLuint texture)
{
    if (m_have.program != static_cast<int>(m_program)) {
        glUseProgram(m_program);
        m_have.program = static_cast<int>(m_program);
    }
    if (m_transformsDirty) {
        UploadTransforms();
        m_transformsDirty = false;
    }
    if (m_lightingDirty) {
        UploadLighting();
        m_lightingDirty = false;
    }
    if (m_stageDirty) {
        UploadStage();
        m_stageDirty = false;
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

    if (m_have.depthTest != m_want.depthTest) {
        GlSetFlag(GL_DEPTH_TEST, m_want.depthTest);
        m_have.depthTest = m_want.depthTest;
    }
    if (m_have.depthFunc != static_cast<int>(m_want.depthFunc)) {
        glDepthFunc(m_want.depthFunc);
        m_have.depthFunc = static_cast<int>(m_want.depthFunc);
    }
    if (m_have.depthWrite != m_want.depthWrite) {
        glDepthMask(m_want.depthWrite ? GL_TRUE : GL_FALSE);
        m_have.depthWrite = m_want.depthWrite;
    }
    if (m_have.fillMode != static_cast<int>(m_want.fillMode)) {
        glPolygonMode(GL_FRONT_AND_BACK, m_want.fillMode);
        m_have.fillMode = static_cast<int>(m_want.fillMode);
    }
    if (m_have.cullMode != static_cast<int>(m_want.cullMode)) {
        // Direct3D culls by the winding seen on screen: CCW drops counter-clockwise triangles.
        // The picture is stored upside down in GL's terms, which reverses every winding.
        GlSetFlag(GL_CULL_FACE, m_want.cullMode != D3DCULL_NONE);
        glCullFace(GL_BACK);
        glFrontFace(m_want.cullMode == D3DCULL_CW ? GL_CW : GL_CCW);
        m_have.cullMode = static_cast<int>(m_want.cullMode);
    }
}
