// SPDX-License-Identifier: MIT
// The device object: one GL 3.3 core context (the host's) on the device window, the back and
// front buffers, the emulated fixed-function pipeline, and the resources made on it. Whether a
// frame is drawn straight into the window or into the back image, and how the front buffer is
// kept, is GlFrontBuffer's (gl_front_buffer.h). The device reaches the window system only through
// platform/host/host_export.h, and tests and benchmarks only through platform/hooks/hooks_export.h.
// Its methods are spread over the gl_device_*.cpp files by concern (life, states, drawing,
// presentation).
#pragma once

#include "gl_es_draw.h"
#include "gl_frame_record.h"
#include "gl_framebuffers.h"
#include "gl_front_buffer.h"
#include "gl_pipeline.h"
#include "gl_present_pass.h"
#include "gl_state.h"
#include "gl_text.h"
#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"

#include "gl_api.h"

#include <new>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct HostGlContext;
struct HostWindow;
class GlDevice;
class GlVertexBuffer;
class GlTexture;

// A resource that lives in the device's context, one GL object of its kind (a vertex buffer or a
// texture), made by Make and then the device's. Released first, it leaves its GL object to the
// device, which deletes it once no frame the device keeps reads it; when the device goes first,
// the resource is orphaned: its GL object is deleted and its calls fail from then on.
class GlDeviceResource {
  public:
    bool BelongsTo(const GlDevice *device) const { return m_device == device; }
    GLuint Name() const { return m_name; }
    void Orphan(); // in the device's context

  protected:
    GlDeviceResource(GlDevice *device, GlResource kind) : m_device(device), m_kind(kind) {}
    ~GlDeviceResource() = default;

    // Makes a resource of the device: made, just constructed (none where memory ran out), gets
    // its memory from fill, which may throw std::bad_alloc, then its GL object from upload, in
    // the device's context with earlier GL errors dropped; upload says whether GL took it. One
    // that gets neither is deleted with its GL object (E_OUTOFMEMORY, D3DERR_OUTOFVIDEOMEMORY);
    // one that gets both is adopted by the device and handed out in *out. A resource befriends
    // this class, whose Make alone deletes it without a Release.
    template <typename Made, typename Interface, typename Fill, typename Upload>
    static HRESULT Make(Made *made, Interface **out, Fill fill, Upload upload);
    // From the resource's destructor, while the device can still tell what it is.
    void Leave();

    GlDevice *m_device; // none once orphaned
    GLuint m_name = 0;

  private:
    GlResource m_kind;
};

// What CreateDevice settled on, after checking the present parameters.
struct GlDeviceSetup {
    HostWindow *window; // presentWindow's
    HWND presentWindow;
    D3DPRESENT_PARAMETERS parameters; // with the back-buffer size filled in
    GlBufferFormats formats;
};

// The depth and stencil bits and the samples the window's own buffers need for the device's frames
// to be drawn straight into the window.
HostGlBuffers GlWindowBuffersFor(const GlDeviceSetup &setup);

class GlDevice final : public GlCounted<IDirect3DDevice8, HookObject::kDevice> {
  public:
    // Makes the context and buffers; on failure *device is null and the result says why.
    static HRESULT Create(IDirect3D8 *owner, const GlDeviceSetup &setup, GlDevice **device);

    HRESULT GetDisplayMode(D3DDISPLAYMODE *mode) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer8 **buffer) override;
    HRESULT CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                               IDirect3DSurface8 **surface) override;
    HRESULT GetFrontBuffer(IDirect3DSurface8 *destination) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD *value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX *matrix) override;
    HRESULT SetMaterial(const D3DMATERIAL8 *material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT8 *light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture8 *texture) override;

    HRESULT Clear(DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8 *buffer, UINT stride) override;
    HRESULT SetVertexShader(DWORD handle) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT Present(const RECT *source, const RECT *destination, HWND overrideWindow,
                    const RGNDATA *dirtyRegion) override;

    // For the resources, the texture loader and the font.
    void MakeCurrent();
    int MaxTextureSize() const { return m_maxTextureSize; }
    float Scale() const { return m_scale; }
    // The display mode in the screen's pixels: in a window the desktop's, in full screen the
    // picture's.
    D3DDISPLAYMODE ShownMode() const;
    void Adopt(GlDeviceResource *child) { m_children.insert(child); }
    void Forget(GlDeviceResource *child);
    GlState &Gl() { return m_gl; }
    GlTextRenderer &Text() { return m_text; }
    // The GL framebuffer the scene draws into, bound again after anything that rebinds: between
    // the device's calls it is always the one bound for drawing.
    void BindRenderTarget() { m_buffers.BindScene(); }
    // Whether that framebuffer holds its rows top first (an image) or bottom first (the window).
    bool TopFirst() const { return !m_buffers.SceneInWindow(); }
    HRESULT DrawText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                     const RECT &clip);
    // A vertex buffer, texture or glyph atlas that draws read is about to change, or goes: the
    // front buffer's one rule for all three (see gl_front_buffer.h).
    void BeforeResourceChange(GlResource kind, GLuint name, const GlAtlasArea *area = nullptr)
    {
        m_front.BeforeChange(kind, name, area);
    }
    void DeleteResource(GlResource kind, GLuint name) { m_front.Delete(kind, name); }

  private:
    GlDevice(IDirect3D8 *owner, const GlDeviceSetup &setup);
    ~GlDevice() override;
    HRESULT Start();

    HookFrame ReadPresented();
    bool ValidRenderStateValue(D3DRENDERSTATETYPE state, DWORD value) const;
    void ApplyRenderState(D3DRENDERSTATETYPE state, DWORD value);

    IDirect3D8 *m_owner;
    GlDeviceSetup m_setup;
    HostGlContext *m_context = nullptr;
    bool m_fullScreen = false;
    bool m_modeChanged = false;
    bool m_offscreen = false; // on SDL's offscreen driver
    // The screen's pixels per back-buffer pixel, chosen at creation for the device's life: the
    // images are the back buffer's size times this, rounded.
    float m_scale = 1.0f;
    float m_screenScale = 1.0f; // the same for the desktop and the window's place on it

    int m_maxTextureSize = 0;
    GlState m_gl;
    GlFramebuffers m_buffers;
    GlPipeline m_pipeline;
    GlPresentPass m_present;
    GlEsDraw m_esDraw; // ES only
    GlTextRenderer m_text{&m_gl};
    GlFrontBuffer m_front{m_buffers, m_pipeline, m_gl, m_text};
    std::set<GlDeviceResource *> m_children;

    // Direct3D's view of the states, as GetRenderState reports them.
    // The stage states and transforms live only in the pipeline's state.
    DWORD m_zEnable, m_fillMode, m_shadeMode, m_zWrite, m_cullMode, m_zFunc, m_lighting, m_ambient;

    bool m_inScene = false;
    GlVertexBuffer *m_stream = nullptr;
    UINT m_streamStride = 0;
    DWORD m_vertexShader = 0;
    GlTexture *m_texture = nullptr;
};

template <typename Made, typename Interface, typename Fill, typename Upload>
HRESULT GlDeviceResource::Make(Made *made, Interface **out, Fill fill, Upload upload)
{
    if (!made)
        return E_OUTOFMEMORY;
    GlDevice *device = made->m_device;
    HRESULT result = D3D_OK;
    try {
        fill();
    } catch (const std::bad_alloc &) {
        result = E_OUTOFMEMORY;
    }
    if (result == D3D_OK) {
        device->MakeCurrent();
        GlForgetErrors();
        if (!upload())
            result = D3DERR_OUTOFVIDEOMEMORY;
    }
    if (result != D3D_OK) {
        made->Orphan(); // never adopted: the device has nothing to forget
        delete made;
        return result;
    }
    device->Adopt(made);
    *out = made;
    return D3D_OK;
}
