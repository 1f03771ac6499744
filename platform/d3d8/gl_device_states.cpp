// SPDX-License-Identifier: MIT
// The states the scene sets: render states, stage 0, transforms, material, light, texture.
#include "gl_device.h"

#include "gl_report.h"
#include "gl_texture.h"
#include "platform/hooks/hooks_export.h"

namespace {

// The comparison is exact, so a value with a modifier bit added, such as D3DTA_TEXTURE |
// D3DTA_COMPLEMENT, is refused, as are D3DTA_TFACTOR and D3DTA_SPECULAR.
bool GlKnownArgument(DWORD argument)
{
    return argument == D3DTA_DIFFUSE || argument == D3DTA_CURRENT || argument == D3DTA_TEXTURE;
}

} // namespace

// Decides both which states exist here and which values they take; a state missing from the switch
// is refused whatever its value. A state added here also needs a case in ApplyRenderState and in
// GetRenderState, or it would be accepted without effect or could not be read back.
bool GlDevice::ValidRenderStateValue(D3DRENDERSTATETYPE state, DWORD value) const
{
    switch (state) {
    // D3DZB_USEW is refused: the pipeline is only told whether the depth test is on or off.
    case D3DRS_ZENABLE:
        return value == D3DZB_FALSE || value == D3DZB_TRUE;
    case D3DRS_FILLMODE:
        return value >= D3DFILL_POINT && value <= D3DFILL_SOLID;
    case D3DRS_SHADEMODE:
        return value == D3DSHADE_FLAT || value == D3DSHADE_GOURAUD;
    case D3DRS_CULLMODE:
        return value >= D3DCULL_NONE && value <= D3DCULL_CCW;
    case D3DRS_ZFUNC:
        return value >= D3DCMP_NEVER && value <= D3DCMP_ALWAYS;
    // The first two are switches where any nonzero value means on, and ambient is a packed colour,
    // so no DWORD is out of range.
    case D3DRS_ZWRITEENABLE:
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
        return true;
    }
    return false;
}

// Stores each value twice: the DWORD as given, for GetRenderState, and its converted form in the
// pipeline. Nothing is checked here, and the casts to enum types rely on ValidRenderStateValue
// having passed the pair first. A state without a case is silently ignored.
void GlDevice::ApplyRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    switch (state) {
    case D3DRS_ZENABLE:
        m_zEnable = value;
        m_pipeline.SetDepthTest(value == D3DZB_TRUE);
        break;
    case D3DRS_FILLMODE:
        m_fillMode = value;
        m_pipeline.SetFillMode(static_cast<D3DFILLMODE>(value));
        break;
    case D3DRS_SHADEMODE:
        m_shadeMode = value;
        m_pipeline.SetFlatShading(value == D3DSHADE_FLAT);
        break;
    case D3DRS_ZWRITEENABLE:
        // The raw value is kept apart from the switch: a write-enable of 5 turns depth writes on
        // and still reads back as 5.
        m_zWrite = value;
        m_pipeline.SetDepthWrite(value != FALSE);
        break;
    case D3DRS_CULLMODE:
        m_cullMode = value;
        m_pipeline.SetCullMode(static_cast<D3DCULL>(value));
        break;
    case D3DRS_ZFUNC:
        m_zFunc = value;
        m_pipeline.SetDepthFunc(static_cast<D3DCMPFUNC>(value));
        break;
    case D3DRS_LIGHTING:
        m_lighting = value;
        m_pipeline.SetLighting(value != FALSE);
        break;
    case D3DRS_AMBIENT:
        m_ambient = value;
        m_pipeline.SetAmbient(value);
        break;
    }
}

// The check comes before any change, so a refused call leaves both the stored value and the
// pipeline as they were. The hook is told first and therefore sees refused calls too.
HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    HookCall("SetRenderState", {double(state), double(value)});
    if (!ValidRenderStateValue(state, value))
        return GlRefuse(D3DERR_INVALIDCALL, "SetRenderState: state " + std::to_string(state) +
                                                " with value " + std::to_string(value) +
                                                " is not supported");
    ApplyRenderState(state, value);
    return D3D_OK;
}

// Answers from the members ApplyRenderState fills, not from the pipeline, which was handed
// converted values. On refusal the caller's variable is left untouched.
HRESULT GlDevice::GetRenderState(D3DRENDERSTATETYPE state, DWORD *value)
{
    if (!value)
        return GlRefuse(D3DERR_INVALIDCALL, "GetRenderState: no place for the value");
    switch (state) {
    case D3DRS_ZENABLE:
        *value = m_zEnable;
        return D3D_OK;
    case D3DRS_FILLMODE:
        *value = m_fillMode;
        return D3D_OK;
    case D3DRS_SHADEMODE:
        *value = m_shadeMode;
        return D3D_OK;
    case D3DRS_ZWRITEENABLE:
        *value = m_zWrite;
        return D3D_OK;
    case D3DRS_CULLMODE:
        *value = m_cullMode;
        return D3D_OK;
    case D3DRS_ZFUNC:
        *value = m_zFunc;
        return D3D_OK;
    case D3DRS_LIGHTING:
        *value = m_lighting;
        return D3D_OK;
    case D3DRS_AMBIENT:
        *value = m_ambient;
        return D3D_OK;
    }
    return GlRefuse(D3DERR_INVALIDCALL,
                    "GetRenderState: state " + std::to_string(state) + " is not supported");
}

// The pipeline takes the colour operation with its two arguments, and the three filters, as
// groups. A call that changes one value therefore reads all six, replaces one and hands both
// groups back.
HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    HookCall("SetTextureStageState", {double(stage), double(type), double(value)});
    // The message is made only for a refusal: the scene sets these states every frame.
    auto refuse = [&] {
        return GlRefuse(D3DERR_INVALIDCALL, "SetTextureStageState: stage " + std::to_string(stage) +
                                                " type " + std::to_string(type) + " value " +
                                                std::to_string(value) + " is not supported");
    };
    if (stage != 0)
        return refuse();
    const GlPipeline::State &current = m_pipeline.Current();
    // A local copy, so that one value can change while the other five go back unchanged.
    struct {
        DWORD colorOp, arg1, arg2, minFilter, magFilter, mipFilter;
    } now = {current.colorOp,   current.arg1,      current.arg2,
             current.minFilter, current.magFilter, current.mipFilter};
    switch (type) {
    case D3DTSS_COLOROP:
        // The range holds DISABLE, SELECTARG1, SELECTARG2 and MODULATE (1 to 4); MODULATE2X, which
        // is 5, is the first one refused.
        if (value < D3DTOP_DISABLE || value > D3DTOP_MODULATE)
            return refuse();
        now.colorOp = value;
        break;
    case D3DTSS_COLORARG1:
        if (!GlKnownArgument(value))
            return refuse();
        now.arg1 = value;
        break;
    case D3DTSS_COLORARG2:
        if (!GlKnownArgument(value))
            return refuse();
        now.arg2 = value;
        break;
    case D3DTSS_MINFILTER:
    case D3DTSS_MAGFILTER:
        // D3DTEXF_NONE is refused here but accepted for the mip filter below, where it means that
        // no mipmaps are used.
        if (value != D3DTEXF_POINT && value != D3DTEXF_LINEAR)
            return refuse();
        (type == D3DTSS_MINFILTER ? now.minFilter : now.magFilter) = value;
        break;
    case D3DTSS_MIPFILTER:
        // NONE, POINT and LINEAR are 0, 1 and 2, and a DWORD cannot be negative, so the upper
        // bound is enough.
        if (value > D3DTEXF_LINEAR)
            return refuse();
        now.mipFilter = value;
        break;
    default:
        return refuse();
    }
    // Reached only with an accepted value, since each refusal has returned by now; a refused call
    // changes neither group.
    m_pipeline.SetColorOp(now.colorOp, now.arg1, now.arg2);
    m_pipeline.SetFilters(now.minFilter, now.magFilter, now.mipFilter);
    return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix)
{
    // Tested ahead of the hook, which is given the address of the matrix's first element.
    if (!matrix)
        return GlRefuse(D3DERR_INVALIDCALL, "SetTransform: no matrix");
    HookCallMatrix("SetTransform", state, &matrix->m[0][0]);
    if (state != D3DTS_WORLD && state != D3DTS_VIEW && state != D3DTS_PROJECTION)
        return GlRefuse(D3DERR_INVALIDCALL,
                        "SetTransform: transform " + std::to_string(state) + " is not supported");
    m_pipeline.SetTransform(state, *matrix);
    return D3D_OK;
}

// The null test must precede the hook call, which reads all 17 floats. Their values are not
// range-checked.
HRESULT GlDevice::SetMaterial(const D3DMATERIAL8 *material)
{
    if (!material)
        return GlRefuse(D3DERR_INVALIDCALL, "SetMaterial: no material");
    const D3DMATERIAL8 &m = *material;
    HookCall("SetMaterial",
             {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a, m.Ambient.r, m.Ambient.g,
              m.Ambient.b, m.Ambient.a, m.Specular.r, m.Specular.g, m.Specular.b, m.Specular.a,
              m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Emissive.a, m.Power});
    m_pipeline.SetMaterial(m);
    return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT8 *light)
{
    if (!light)
        return GlRefuse(D3DERR_INVALIDCALL, "SetLight: no light");
    const D3DLIGHT8 &l = *light;
    HookCall("SetLight",
             {double(index), double(l.Type), l.Diffuse.r,    l.Diffuse.g,    l.Diffuse.b,
              l.Diffuse.a,   l.Specular.r,   l.Specular.g,   l.Specular.b,   l.Specular.a,
              l.Ambient.r,   l.Ambient.g,    l.Ambient.b,    l.Ambient.a,    l.Position.x,
              l.Position.y,  l.Position.z,   l.Direction.x,  l.Direction.y,  l.Direction.z,
              l.Range,       l.Falloff,      l.Attenuation0, l.Attenuation1, l.Attenuation2,
              l.Theta,       l.Phi});
    // These tests follow the hook call, so a light that is refused has still been reported to it.
    // The light already in the pipeline stays in force.
    if (index != 0)
        return GlRefuse(D3DERR_INVALIDCALL, "SetLight: only light 0 is supported");
    if (l.Type != D3DLIGHT_DIRECTIONAL)
        return GlRefuse(D3DERR_INVALIDCALL, "SetLight: only directional lights are supported");
    // A zero vector cannot be normalized into a direction. Any other length passes and goes on as
    // given.
    if (l.Direction.x == 0.0f && l.Direction.y == 0.0f && l.Direction.z == 0.0f)
        return GlRefuse(D3DERR_INVALIDCALL, "SetLight: a directional light needs a direction");
    m_pipeline.SetLight(l);
    return D3D_OK;
}

// Switches the light without touching the values SetLight stored, so the two calls can come in
// either order here.
HRESULT GlDevice::LightEnable(DWORD index, BOOL enable)
{
    HookCall("LightEnable", {double(index), double(enable)});
    if (index != 0)
        return GlRefuse(D3DERR_INVALIDCALL, "LightEnable: only light 0 is supported");
    m_pipeline.SetLightOn(enable != FALSE);
    return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture)
{
    HookCall("SetTexture", {double(stage), texture ? 1.0 : 0.0});
    if (stage != 0)
        return GlRefuse(D3DERR_INVALIDCALL, "SetTexture: only stage 0 is supported");
    // The cast gives null both for a null texture and for an object of another class. The test
    // below tells them apart: null is accepted and clears the stage, while a foreign object or
    // another device's texture is refused and the current one stays.
    GlTexture *ours = dynamic_cast<GlTexture *>(texture);
    if (texture && (!ours || !ours->BelongsTo(this)))
        return GlRefuse(D3DERR_INVALIDCALL, "SetTexture: not a texture of this device");
    m_texture = ours;
    return D3D_OK;
}
