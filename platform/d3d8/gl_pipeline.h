// SPDX-License-Identifier: MIT
// The fixed-function pipeline the device emulates: a shader pair for each combination of the
// states a draw met so far (lighting on or off, flat or smooth shading, the stage-0 colour op
// and whether it reads the texture), each with only the work that combination needs, whose
// uniforms carry the transforms and the lighting terms; plus the GL raster state. States are
// cached: GL hears of a change only at the next draw, and only if it changed, and each program's
// uniforms only when their values moved on since that program last had them.
#pragma once

#include "platform/d3d8.h"

#include "gl_api.h"
#include "gl_state.h"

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

    // Needs the device's context current; gl is the device's record of that context's state.
    // Programs outlive their device in its context, which the host parks for the next device
    // (F4): built and compiled by the driver once. Create takes up the programs parked with
    // context; Destroy parks them with parkWith (or deletes them, for none); ForgetParked drops
    // those parked with a context that is gone.
    bool Create(const HostGlContext *context, GlState *gl, std::string *why);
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
    // The buffer behind the vertex layout is gone.
    void ForgetStream() { m_streamVbo = 0; }

  private:
    struct GlProgram {
        GLuint name = 0;
        bool linked = false; // the driver said it linked, and its uniforms are found
        bool lit = false;
        GLint uWvp = -1, uWv = -1, uBase = -1, uDiffuse = -1, uToLight = -1, uAlpha = -1,
              uYScale = -1;
        // The versions of the transforms and the lighting terms the program's uniforms hold, and
        // its y scale (0 for none yet).
        unsigned transformsHeld = 0;
        unsigned lightingHeld = 0;
        float yScaleHeld = 0.0f;
    };

    // The key's program, handed to the driver to build on first use.
    GlProgram &Start(unsigned key);
    // Makes the program for the key current, started if it was not and finished if it was not.
    bool Select(unsigned key, std::string *why);
    bool Finish(GlProgram *program, std::string *why);
    void UploadTransforms(GlProgram &program);
    void UploadLighting(GlProgram &program);
    void UpdateSampler();

    static std::map<const HostGlContext *, std::map<unsigned, GlProgram>> &Parked();

    GlState *m_gl = nullptr;
    std::map<unsigned, GlProgram> m_programs;
    GlProgram *m_program = nullptr;
    unsigned m_programKey = 0;
    GLuint m_vao = 0;
    GLuint m_sampler = 0;
    GLuint m_white = 0;

    State m_state;
    unsigned m_version = 0;
    bool m_topFirst = true;

    // Move on at every change of what the uniforms carry; 0 is no version.
    unsigned m_transforms = 1;
    unsigned m_lighting = 1;
    GLint m_samplerSent[2] = {0, 0}; // the sampler's minification and magnification filters

    GLuint m_streamVbo = 0;
    unsigned m_streamStride = 0;

    // What the last Apply made GL draw with: the same again, with GL's state as it left it,
    // needs nothing (the draws of a frame in a row).
    struct Applied {
        unsigned version = 0;
        unsigned changes = 0;
        GLuint texture = 0;
        bool topFirst = true;
        bool valid = false;
    } m_applied;
};

// Direct3D's row-vector product a x b (a applied first).
D3DMATRIX GlMultiply(const D3DMATRIX &a, const D3DMATRIX &b);
