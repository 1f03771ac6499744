// The fixed-function pipeline the device emulates: shader pairs whose uniforms carry the
// transforms and the lighting terms, one pair for each shade mode and stage-0 colour op met so
// far, plus the GL raster state. States are cached: GL hears of a change only at the next draw, and
// only if it changed.
#pragma once

#include "platform/d3d8.h"

#include "gl_api.h"

#include <map>
#include <string>

struct HostGlContext;

class GlPipeline {
  public:
    struct WantedRaster {
        bool depthTest = false;
        GLenum depthFunc = GL_LEQUAL;
        bool depthWrite = true;
        GLenum fillMode = GL_FILL;
        D3DCULL cullMode = D3DCULL_CCW;
    };
    // Everything the draws depend on that the device sets, as a value to keep and bring back.
    struct State {
        D3DMATRIX world{}, view{}, projection{};
        D3DMATERIAL8 material{};
        D3DLIGHT8 light{};
        bool lightOn = false;
        bool lighting = true;
        D3DCOLOR ambient = 0;
        bool flat = false;
        DWORD colorOp = D3DTOP_MODULATE, arg1 = D3DTA_TEXTURE, arg2 = D3DTA_CURRENT;
        DWORD minFilter = D3DTEXF_POINT, magFilter = D3DTEXF_POINT, mipFilter = D3DTEXF_NONE;
        WantedRaster raster;
    };

    // Needs the device's context current.
    // Programs outlive their device in its context, which the host parks for the next device
    // (F4): built and compiled by the driver once. Create takes up the programs parked with
    // context; Destroy parks them with parkWith (or deletes them, for none); ForgetParked drops
    // those parked with a context that is gone.
    bool Create(const HostGlContext *context, std::string *why);
    void Destroy(const HostGlContext *parkWith);
    static void ForgetParked(const HostGlContext *context);

    void SetTransform(D3DTRANSFORMSTATETYPE kind, const D3DMATRIX &matrix);
    void SetMaterial(const D3DMATERIAL8 &material);
    void SetLight(const D3DLIGHT8 &light);
    void SetLightOn(bool on);
    void SetLighting(bool on);
    void SetAmbient(D3DCOLOR ambient);
    void SetFlatShading(bool flat);
    void SetDepthTest(bool on)
    {
        m_state.raster.depthTest = on;
        ++m_version;
    }
    void SetDepthFunc(D3DCMPFUNC func);
    void SetDepthWrite(bool on)
    {
        m_state.raster.depthWrite = on;
        ++m_version;
    }
    void SetFillMode(D3DFILLMODE mode);
    void SetCullMode(D3DCULL mode);
    void SetColorOp(DWORD op, DWORD arg1, DWORD arg2);
    void SetFilters(DWORD minFilter, DWORD magFilter, DWORD mipFilter);

    // Brings GL up to date for a draw from vbo (FVF 0x112 at stride bytes) with texture (0: none,
    // which samples white). False, with the reason in *why, when the stage's shader cannot be
    // built.
    bool Apply(GLuint vbo, unsigned stride, GLuint texture, std::string *why);

    const State &Current() const { return m_state; }
    // Moves on at every change of the state.
    unsigned Version() const { return m_version; }
    void Restore(const State &state);
    // Whether the target holds its rows top first (a back-buffer image) or bottom first (a
    // window): the scene's y and winding follow.
    void SetTopFirst(bool topFirst);

    // Someone else changed GL state: the next Apply sets it again.
    void ForgetGlState();
    void ForgetDepthMask() { m_have.depthWrite = -1; }
    // The buffer behind the vertex layout is gone.
    void ForgetStream() { m_streamVbo = 0; }

  private:
    struct RasterState {
        int depthTest = -1;
        int depthFunc = -1;
        int depthWrite = -1;
        int fillMode = -1;
        int cullMode = -1;
        int program = -1;
        int vao = -1;
        int texture = -1;
        int sampler = -1;
    };

    struct GlProgram {
        GLuint name = 0;
        GLint uWvp = -1, uWv = -1, uLighting = -1, uBase = -1, uDiffuse = -1, uToLight = -1,
              uAlpha = -1, uYScale = -1;
    };

    // Makes the program for the stage key current in the cache, building it on first use.
    bool Select(unsigned key, std::string *why);
    void UploadTransforms();
    void UploadLighting();
    void UpdateSampler();

    static std::map<const HostGlContext *, std::map<unsigned, GlProgram>> &Parked();

    std::map<unsigned, GlProgram> m_programs;
    const GlProgram *m_program = nullptr;
    unsigned m_programKey = 0;
    GLuint m_vao = 0;
    GLuint m_sampler = 0;
    GLuint m_white = 0;

    State m_state;
    unsigned m_version = 0;
    bool m_topFirst = true;

    bool m_transformsDirty = true;
    bool m_lightingDirty = true;
    bool m_samplerDirty = true;
    RasterState m_have;

    GLuint m_streamVbo = 0;
    unsigned m_streamStride = 0;
};

// Direct3D's row-vector product a x b (a applied first).
D3DMATRIX GlMultiply(const D3DMATRIX &a, const D3DMATRIX &b);
