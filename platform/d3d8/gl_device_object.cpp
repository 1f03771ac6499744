// SPDX-License-Identifier: MIT
#include "gl_device.h"

#include "gl_report.h"
#include "gl_text.h"
#include "gl_texture.h"
#include "gl_vertex_buffer.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/hooks/hooks_export.h"
#include "platform/host/host_export.h"
#include "platform/report/report_export.h"
#include "platform/win32/win32_export.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

std::set<const IDirect3DDevice8 *> &GlLiveDevices()
{
    static std::set<const IDirect3DDevice8 *> live;
    return live;
}

const GlDevice *g_frontReaderOwner = nullptr;

// The sample counts the driver lists for a renderbuffer format, when it can say.
bool GlFormatOffersSamples(GLenum format, int samples)
{
    if (!GlHasInternalformatQuery())
        return true;
    // WebGL answers GL_SAMPLES only, with the whole list: a buffer longer than any list ends in
    // zeros.
    constexpr GLint kLongestList = 32;
    GLint count = kGlPage ? kLongestList : 0;
    if (!kGlPage)
        glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
    if (count <= 0)
        return false;
    std::vector<GLint> offered(static_cast<std::size_t>(count), 0);
    glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, count, offered.data());
    return std::find(offered.begin(), offered.end(), samples) != offered.end();
}

// The device's message boxes keep their texts; standard error says, in both languages, what the
// program needs of the driver and what the driver offers, which a user can act on.
void GlTellWhatTheDriverOffers(HostWindow *window)
{
    std::vector<std::string> offered;
    for (bool es : {false, true}) {
        HostGlContext *probe = HostProbeGlContext(window, es);
        if (!probe)
            continue;
        offered.push_back(GlContextVersion());
        HostDropGlContext(probe);
    }
    std::string english, slovak;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        english += (i ? " and " : "") + offered[i];
        slovak += (i ? " a " : "") + offered[i];
    }
    const std::string needs = HostGlNeeds();
    std::string needsSlovak = needs;
    const std::size_t either = needsSlovak.find(" or ");
    if (either != std::string::npos)
        needsSlovak.replace(either, 4, " alebo ");
    ReportOnce("needs " + needs + "; this driver offers " +
               (offered.empty() ? "no OpenGL context" : english));
    ReportOnce("potrebuje " + needsSlovak + "; tento ovladac ponuka " +
               (offered.empty() ? "ziadny kontext OpenGL" : slovak));
}

} // namespace

HostGlBuffers GlWindowBuffersFor(const GlDeviceSetup &setup)
{
    const GlBufferFormats &formats = setup.formats;
    // Full screen keeps multisampled frames in the images: over a desktop whose mode does not
    // change, the frame is shown scaled from the back image, and a multisampled window would only
    // add its samples and their resolve to every swap.
    const int samples = setup.parameters.Windowed ? formats.samples : 0;
    // 16-bit depth has no stencil; 24-bit depth comes with 8 bits of stencil, the pair every
    // driver offers.
    if (formats.depth == GL_DEPTH_COMPONENT16)
        return {16, 0, samples};
    return {24, 8, samples};
}

bool GlIsDevice(IDirect3DDevice8 *device)
{
    return device && GlLiveDevices().count(device) > 0;
}

int GlMaxTextureSize(IDirect3DDevice8 *device)
{
    return GlIsDevice(device) ? static_cast<GlDevice *>(device)->MaxTextureSize() : 0;
}

float GlDeviceScale(IDirect3DDevice8 *device)
{
    return GlIsDevice(device) ? static_cast<GlDevice *>(device)->Scale() : 1.0f;
}

int GlScaled(float scale, int value)
{
    return static_cast<int>(std::lround(static_cast<double>(value) * scale));
}

bool GlDrawsIntoWindow(IDirect3DDevice8 *device)
{
    return GlIsDevice(device) && !static_cast<GlDevice *>(device)->TopFirst();
}

GlDevice::GlDevice(IDirect3D8 *owner, const GlDeviceSetup &setup)
    : m_owner(owner), m_setup(setup),
      m_zEnable(setup.parameters.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE),
      m_fillMode(D3DFILL_SOLID), m_shadeMode(D3DSHADE_GOURAUD), m_zWrite(TRUE),
      m_cullMode(D3DCULL_CCW), m_zFunc(D3DCMP_LESSEQUAL), m_lighting(TRUE), m_ambient(0)
{
    m_owner->AddRef();
    GlLiveDevices().insert(this);
}

HRESULT GlDevice::Create(IDirect3D8 *owner, const GlDeviceSetup &setup, GlDevice **device)
{
    *device = nullptr;
    GlDevice *made = new (std::nothrow) GlDevice(owner, setup);
    if (!made)
        return E_OUTOFMEMORY;
    HRESULT result = E_OUTOFMEMORY;
    try {
        result = made->Start();
    } catch (const std::bad_alloc &) {
        result = E_OUTOFMEMORY;
    }
    if (FAILED(result)) {
        delete made;
        return result;
    }
    *device = made;
    return D3D_OK;
}

HRESULT GlDevice::Start()
{
    const D3DPRESENT_PARAMETERS &p = m_setup.parameters;
    m_offscreen = HostVideoOffscreen();
    bool parked = false;
    m_context = HostTakeGlContext(m_setup.window, GlWindowBuffersFor(m_setup), &parked);
    m_text.Start(m_context);
    // Programs kept for a context gone whose address the new one has are not its own.
    if (!parked) {
        GlPipeline::ForgetParked(m_context);
        GlTextRenderer::ForgetParked(m_context);
    }
    if (!m_context) {
        const std::string problem = HostError();
        GlTellWhatTheDriverOffers(m_setup.window);
        return GlRefuse(D3DERR_NOTAVAILABLE,
                        "CreateDevice: no GL context on the window: " + problem);
    }
    GlTakeContextApi();
    // Known only now that the context is made.
    if (GlEs() && m_setup.formats.depth == GL_DEPTH_COMPONENT32)
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: OpenGL ES has no 32-bit depth format");
    if (GlContextTooOld())
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: the context is " + GlContextVersion() +
                                                 ", older than " + HostGlNeeds());

    const GlWindowBits windowBits = GlAskWindowBits();

    GLint renderbufferSize = 0;
    GLint viewport[2] = {0, 0};
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbufferSize);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxTextureSize);
    const UINT largestWidth =
        static_cast<UINT>(std::min({renderbufferSize, viewport[0], m_maxTextureSize}));
    const UINT largestHeight =
        static_cast<UINT>(std::min({renderbufferSize, viewport[1], m_maxTextureSize}));
    if (p.BackBufferWidth > largestWidth || p.BackBufferHeight > largestHeight)
        return GlRefuse(D3DERR_NOTAVAILABLE,
                        "CreateDevice: back buffer " + std::to_string(p.BackBufferWidth) + " x " +
                            std::to_string(p.BackBufferHeight) + " is beyond the driver's " +
                            std::to_string(largestWidth) + " x " + std::to_string(largestHeight));

    // The screen's scale, as far as the driver can draw it: a back buffer that fits only at a
    // smaller scale is drawn at that one (and shown scaled up by the window system).
    float scale = 1.0f;
    if (!HookPixelScale(&scale))
        scale = HostPixelScale(WinHostWindow(m_setup.presentWindow));
    if (!(scale > 0.0f) || !std::isfinite(scale))
        scale = 1.0f;
    scale = std::min({scale, float(largestWidth) / float(p.BackBufferWidth),
                      float(largestHeight) / float(p.BackBufferHeight)});
    m_scale = std::max(scale, 1.0f / 16.0f);
    m_screenScale = 1.0f;
    if (!HookPixelScale(&m_screenScale))
        m_screenScale = HostScreenScale(WinHostWindow(m_setup.presentWindow));
    if (!(m_screenScale > 0.0f) || !std::isfinite(m_screenScale))
        m_screenScale = 1.0f;
    WinHoldClientSize(m_setup.presentWindow, static_cast<int>(largestWidth / m_scale),
                      static_cast<int>(largestHeight / m_scale));

    const GlBufferFormats &formats = m_setup.formats;
    if (formats.samples > 0) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        if (formats.samples > maxSamples ||
            !GlFormatOffersSamples(formats.color, formats.samples) ||
            (formats.depth && !GlFormatOffersSamples(formats.depth, formats.samples)))
            return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: the driver cannot give " +
                                                     std::to_string(formats.samples) +
                                                     " samples for this format");
    }

    // A context taken over from an earlier device keeps that device's last states: the buffers'
    // first clear needs the write masks open and nothing cut away.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    std::string why;
    const int width = std::max(1, GlScaled(m_scale, static_cast<int>(p.BackBufferWidth)));
    const int height = std::max(1, GlScaled(m_scale, static_cast<int>(p.BackBufferHeight)));
    if (!m_buffers.Create(std::min(width, static_cast<int>(largestWidth)),
                          std::min(height, static_cast<int>(largestHeight)), formats, &why))
        return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: " + why);
    if (!m_pipeline.Create(m_context, &m_gl, &why))
        return GlRefuse(D3DERR_DRIVERINTERNALERROR, "CreateDevice: " + why);
    m_pipeline.SetDepthTest(m_zEnable == D3DZB_TRUE); // on by default with a depth buffer

    m_gl.Viewport(0, 0, m_buffers.Width(), m_buffers.Height());
    GlFirstVertexConvention();  // flat shading takes a triangle's first vertex
    GlSetLineWidthFor(m_scale); // a context taken over keeps the last device's width
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);

    if (!p.Windowed) {
        if (!WinEnterFullScreen(m_setup.presentWindow, static_cast<int>(p.BackBufferWidth),
                                static_cast<int>(p.BackBufferHeight),
                                static_cast<int>(p.FullScreen_RefreshRateInHz), &m_modeChanged))
            return GlRefuse(D3DERR_NOTAVAILABLE, "CreateDevice: full screen cannot be entered");
        m_fullScreen = true;
    }
    // The loop never waits, except for the vertical sync that full screen asks for.
    const int interval =
        !p.Windowed && p.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_ONE ? 1 : 0;
    // A display without swap control (Xvfb) never waits anyway: only a refused wait is news.
    if (!HostSetSwapInterval(interval))
        ReportOnce(std::string(interval ? "vertical sync cannot be switched on: "
                                        : "vertical sync cannot be switched off: ") +
                   HostError());

    m_front.Start(p.BackBufferFormat, GlWindowBuffersFor(m_setup), windowBits);
    int drawableWidth = 0, drawableHeight = 0;
    HostDrawableSize(WinHostWindow(m_setup.presentWindow), &drawableWidth, &drawableHeight);
    m_front.BeginFrame(drawableWidth, drawableHeight, false);
    if (m_front.DrawsIntoWindow()) {
        // As the images are: black, and the depth buffer at its far end.
        m_gl.ClearColor(0, 0, 0, 1);
        m_gl.ClearDepth(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    HookFrontBufferReader([this] { return ReadPresented(); });
    g_frontReaderOwner = this;
    return D3D_OK;
}

GlDevice::~GlDevice()
{
    if (g_frontReaderOwner == this) {
        HookFrontBufferReader(nullptr);
        g_frontReaderOwner = nullptr;
    }
    if (m_context) {
        MakeCurrent();
        for (GlDeviceResource *child : m_children)
            child->Orphan();
        m_children.clear();
        m_front.DeleteAll();
        m_text.Destroy(true);
        m_present.Destroy();
        m_pipeline.Destroy(m_context);
        m_esDraw.Destroy();
        m_buffers.Destroy();
        if (const HostGlContext *deleted = HostParkGlContext(m_context)) {
            GlPipeline::ForgetParked(deleted);
            GlTextRenderer::ForgetParked(deleted);
        }
    }
    if (m_fullScreen)
        WinLeaveFullScreen(m_setup.presentWindow);
    GlLiveDevices().erase(this);
    m_owner->Release();
}

void GlDevice::MakeCurrent()
{
    HostMakeCurrent(m_setup.window, m_context);
}

void GlDevice::Forget(GlDeviceResource *child)
{
    m_children.erase(child);
    if (m_stream && static_cast<GlDeviceResource *>(m_stream) == child) {
        m_stream = nullptr;
        m_pipeline.ForgetStream();
    }
    if (m_texture && static_cast<GlDeviceResource *>(m_texture) == child)
        m_texture = nullptr;
    m_pipeline.ForgetGlState(); // the deleted name may be handed out again
}

HookFrame GlDevice::ReadPresented()
{
    MakeCurrent();
    m_front.UpdateFrontImage();
    HookFrame image;
    image.width = m_buffers.Width();
    image.height = m_buffers.Height();
    image.rgba = m_buffers.ReadFront(image.width, image.height);
    BindRenderTarget();
    if (m_setup.parameters.BackBufferFormat != D3DFMT_A8R8G8B8) {
        for (std::size_t i = 3; i < image.rgba.size(); i += 4)
            image.rgba[i] = 0xFF;
    }
    return image;
}

void GlDeviceResource::Orphan()
{
    if (m_name != 0) {
        if (m_kind == GlResource::kTexture)
            glDeleteTextures(1, &m_name);
        else
            glDeleteBuffers(1, &m_name);
    }
    m_name = 0;
    m_device = nullptr;
}

void GlDeviceResource::Leave()
{
    if (m_device) {
        m_device->MakeCurrent();
        m_device->Forget(this);
        m_device->DeleteResource(m_kind, m_name);
    }
}
