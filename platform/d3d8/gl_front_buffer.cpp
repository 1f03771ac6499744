// Frames drawn straight into the window: their record, and the front buffer kept as a record or a
// copy; see gl_front_buffer.h.
#include "gl_front_buffer.h"

#include "gl_device.h"
#include "gl_text.h"
#include "platform/hooks/hooks.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

void GlFrameRecord::Reset()
{
    m_steps.clear();
    m_states.clear();
    m_rects.clear();
    m_quads.clear();
    m_spoilt = false;
}

bool GlFrameRecord::Replayable(bool hasDepth) const
{
    if (m_spoilt || m_steps.empty())
        return false;
    const Step &first = m_steps.front();
    const DWORD needed = D3DCLEAR_TARGET | (hasDepth ? D3DCLEAR_ZBUFFER : 0);
    return first.kind == Step::kClear && first.count == 0 && (first.flags & needed) == needed;
}

bool GlFrameRecord::Reads(GlResource kind, GLuint name) const
{
    for (const Step &step : m_steps) {
        if ((kind == GlResource::kVertexBuffer && step.kind == Step::kDraw && step.vbo == name) ||
            (kind == GlResource::kTexture && step.kind == Step::kDraw && step.texture == name) ||
            (kind == GlResource::kAtlas && step.kind == Step::kText && step.atlas == name))
            return true;
    }
    return false;
}

void GlFrameRecord::AddClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                             const D3DRECT *rects)
{
    Step step{Step::kClear};
    step.flags = flags;
    step.color = color;
    step.z = z;
    step.stencil = stencil;
    step.from = m_rects.size();
    step.count = count;
    m_rects.insert(m_rects.end(), rects, rects + count);
    m_steps.push_back(step);
}

void GlFrameRecord::AddDraw(const GlPipeline &pipeline, GLuint vbo, unsigned stride, GLuint texture,
                            GLenum mode, GLint first, GLsizei vertices)
{
    // Draws in a row share their states until one changes.
    if (m_states.empty() || pipeline.Version() != m_stateVersion) {
        m_states.push_back(pipeline.Current());
        m_stateVersion = pipeline.Version();
    }
    Step step{Step::kDraw};
    step.state = m_states.size() - 1;
    step.vbo = vbo;
    step.stride = stride;
    step.texture = texture;
    step.mode = mode;
    step.first = first;
    step.vertices = vertices;
    m_steps.push_back(step);
}

void GlFrameRecord::AddText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                            const RECT &clip)
{
    Step step{Step::kText};
    step.atlas = atlas;
    step.color = color;
    step.clip = clip;
    step.from = m_quads.size();
    step.count = static_cast<std::size_t>(count);
    m_quads.insert(m_quads.end(), quads, quads + count);
    m_steps.push_back(step);
}

void GlFrontBuffer::Start()
{
    m_windowMatches = WindowMatchesFormats();
}

bool GlFrontBuffer::WindowMatchesFormats()
{
    const GlBufferFormats &f = m_device.m_setup.formats;
    const D3DFORMAT color = m_device.m_setup.parameters.BackBufferFormat;
    // An image of these formats and the window's buffers give the same pixels for the same draws
    // when the window's buffers have the same bits and samples; 16-bit colour and an alpha
    // channel to keep need the image. A WebGL canvas is blank again once the page has shown it,
    // which the front buffer never reads: it is the shown frame's record or a copy made at
    // Present, before the page shows the canvas.
    if ((color != D3DFMT_X8R8G8B8 && color != D3DFMT_R8G8B8) ||
        (f.depth != GL_DEPTH_COMPONENT16 && f.depth != GL_DEPTH_COMPONENT24 &&
         f.depth != GL_DEPTH24_STENCIL8))
        return false;
    const HostGlBuffers wanted = GlWindowBuffersFor(m_device.m_setup);
    if (wanted.samples != f.samples)
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0, sampleBuffers = 0, samples = 0;
    // ES names the default framebuffer's colour GL_BACK.
    const GLenum colour = kGlEs ? GL_BACK : GL_BACK_LEFT;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &green);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &blue);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depth);
    // A window without stencil has no stencil attachment to ask the size of.
    GLint stencilType = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                              GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &stencil);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    glGetIntegerv(GL_SAMPLES, &samples);
    const bool asked = glGetError() == GL_NO_ERROR;
    if (!asked || red != 8 || green != 8 || blue != 8 || depth != wanted.depthBits ||
        stencil != wanted.stencilBits || sampleBuffers != (wanted.samples > 0 ? 1 : 0) ||
        (wanted.samples > 0 && samples != wanted.samples))
        return false;
    // The front buffer of a multisampled window is its frame resolved into an image.
    return wanted.samples == 0 || m_device.m_buffers.ResolvesWindow();
}

bool GlFrontBuffer::Fits(int drawableWidth, int drawableHeight) const
{
    return m_windowMatches && drawableWidth == m_device.m_buffers.Width() &&
           drawableHeight == m_device.m_buffers.Height();
}

void GlFrontBuffer::BeginFrame(int drawableWidth, int drawableHeight, bool windowBound)
{
    if (m_framesBegun < 2)
        ++m_framesBegun;
    // The record is drawn again in the back image, which the next frame now needs itself.
    if (!Fits(drawableWidth, drawableHeight)) {
        Materialise();
        m_state = State::kImages;
    } else if (m_state == State::kImages) {
        m_state = State::kWindow;
    }
    m_recording.Reset();
    if (!m_doomed.empty())
        DeleteUnread(false);
    m_device.m_pipeline.SetTopFirst(!IntoWindow());
    if (!windowBound || !IntoWindow())
        m_device.BindRenderTarget();
}

void GlFrontBuffer::Cleared(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                            const D3DRECT *rects)
{
    if (IntoWindow())
        m_recording.AddClear(flags, color, z, stencil, count, rects);
}

void GlFrontBuffer::Drew(const GlPipeline &pipeline, GLuint vbo, unsigned stride, GLuint texture,
                         GLenum mode, GLint first, GLsizei vertices)
{
    if (!IntoWindow())
        return;
    m_recording.AddDraw(pipeline, vbo, stride, texture, mode, first, vertices);
    // ES draws these from index lists made of the vertices at the time (gl_es_draw.h), which a
    // record does not keep: the frame is copied out of the window at Present instead.
    if (kGlEs && GlEsDraw::Needed(pipeline.Current(), mode))
        m_recording.Spoil();
}

void GlFrontBuffer::Texted(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                           const RECT &clip)
{
    if (IntoWindow())
        m_recording.AddText(atlas, quads, count, color, clip);
}

void GlFrontBuffer::BeforeChange(GlResource kind, GLuint name)
{
    if (m_state == State::kWindowKept && m_shown.Reads(kind, name))
        Materialise();
    if (m_recording.Reads(kind, name))
        m_recording.Spoil();
}

void GlFrontBuffer::Delete(GlResource kind, GLuint name)
{
    m_doomed.emplace_back(kind, name);
    DeleteUnread(false);
}

void GlFrontBuffer::DeleteUnread(bool all)
{
    auto unread = [this, all](const std::pair<GlResource, GLuint> &doomed) {
        if (!all &&
            ((m_state == State::kWindowKept && m_shown.Reads(doomed.first, doomed.second)) ||
             m_recording.Reads(doomed.first, doomed.second)))
            return false;
        switch (doomed.first) {
        case GlResource::kVertexBuffer:
            glDeleteBuffers(1, &doomed.second);
            break;
        case GlResource::kTexture:
            glDeleteTextures(1, &doomed.second);
            break;
        case GlResource::kAtlas:
            m_device.Text().DestroyAtlas(doomed.second);
            m_device.m_pipeline.ForgetGlState();
            break;
        }
        return true;
    };
    m_doomed.erase(std::remove_if(m_doomed.begin(), m_doomed.end(), unread), m_doomed.end());
}

HookFrame GlFrontBuffer::ReadWindow()
{
    HookFrame image;
    image.width = m_device.m_buffers.Width();
    image.height = m_device.m_buffers.Height();
    // A multisampled window is read as it is shown, resolved: reading its pixels straight
    // gives one sample of each (Mesa's software renderer). The back image holds nothing now.
    GLuint from = 0;
    if (m_device.m_buffers.Samples() > 0) {
        from = m_device.m_buffers.BackImage();
        Copy(0, from, false);
    }
    const std::vector<std::uint8_t> bottomFirst =
        GlReadPixels(from, image.width, image.height, GL_RGBA);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(bottomFirst.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.rgba[y * row], &bottomFirst[(image.height - 1 - y) * row], row);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 0xFF;
    m_device.BindRenderTarget();
    return image;
}

void GlFrontBuffer::Shown()
{
    const bool keep = m_recording.Replayable(m_device.m_setup.formats.depth != 0) &&
                      !m_readThisFrame && !HookCopyFrontAtPresent();
    if (keep) {
        std::swap(m_shown, m_recording);
        m_state = State::kWindowKept;
    } else {
        // The back image holds nothing while frames go into the window.
        CopyWindowTurnedOver(m_device.m_buffers.FrontImage(), m_device.m_buffers.BackImage());
        m_state = State::kWindow;
    }
    m_readThisFrame = false;
}

void GlFrontBuffer::IntoBackImage()
{
    // This frame replaces the front buffer at the buffers' swap: the one kept is dropped, and the
    // front image is free until then.
    m_state = State::kWindow;
    GlFramebuffers &buffers = m_device.m_buffers;
    if (m_recording.Replayable(m_device.m_setup.formats.depth != 0) && !HookCopyFrontAtPresent()) {
        // Drawn as the images draw a frame: into the render target, rows top first.
        glBindFramebuffer(GL_FRAMEBUFFER, buffers.RenderTarget());
        Replay(m_recording, true);
        buffers.ResolveBack();
    } else {
        CopyWindowTurnedOver(buffers.BackImage(), buffers.FrontImage());
    }
}

void GlFrontBuffer::Materialise()
{
    if (m_state != State::kWindowKept)
        return;
    m_state = State::kWindow;
    m_device.MakeCurrent();
    GlFramebuffers &buffers = m_device.m_buffers;
    if (buffers.Samples() > 0) {
        // A window's samples lie within each pixel as in its memory, top row first (Mesa), so
        // the record is drawn top first into the multisampled target, where every pixel then
        // resolves as in the window, straight into the front image, which holds its rows top
        // first too. Drawn bottom first, the edges would come out otherwise.
        glBindFramebuffer(GL_FRAMEBUFFER, buffers.RenderTarget());
        Replay(m_shown, true);
        Copy(buffers.RenderTarget(), buffers.FrontImage(), false);
        return;
    }
    // Drawn as in the window, rows bottom first, so that every pixel comes out the same; then
    // turned over into the front image, which holds its rows top first.
    glBindFramebuffer(GL_FRAMEBUFFER, buffers.BackImage());
    Replay(m_shown, false);
    Copy(buffers.BackImage(), buffers.FrontImage(), true);
}

void GlFrontBuffer::MaterialiseForReading()
{
    if (m_framesBegun > 1)
        return Materialise();
    GlFramebuffers &buffers = m_device.m_buffers;
    if (IntoWindow()) {
        // The back image holds nothing while frames go into the window.
        CopyWindowTurnedOver(buffers.FrontImage(), buffers.BackImage());
    } else {
        buffers.ResolveBack();
        Copy(buffers.BackImage(), buffers.FrontImage(), false);
    }
}

void GlFrontBuffer::Replay(const GlFrameRecord &record, bool topFirst)
{
    GlPipeline &pipeline = m_device.m_pipeline;
    const int width = m_device.m_buffers.Width();
    const int height = m_device.m_buffers.Height();
    const GlPipeline::State live = pipeline.Current();
    pipeline.SetTopFirst(topFirst);
    const GlPipeline::State *restored = nullptr;
    for (const GlFrameRecord::Step &step : record.Steps()) {
        switch (step.kind) {
        case GlFrameRecord::Step::kClear:
            m_device.ClearNow(static_cast<DWORD>(step.count), record.RectsOf(step), step.flags,
                              step.color, step.z, step.stencil, topFirst);
            break;
        case GlFrameRecord::Step::kDraw: {
            const GlPipeline::State &state = record.StateOf(step);
            if (&state != restored) {
                pipeline.Restore(state);
                restored = &state;
            }
            // Every program the record uses was built when the frame was first drawn.
            std::string why;
            if (pipeline.Apply(step.vbo, step.stride, step.texture, &why))
                glDrawArrays(step.mode, step.first, step.vertices);
            break;
        }
        case GlFrameRecord::Step::kText:
            m_device.Text().Draw(step.atlas, record.QuadsOf(step), static_cast<int>(step.count),
                                 step.color, step.clip, width, height, topFirst);
            break;
        }
    }
    pipeline.Restore(live);
    pipeline.SetTopFirst(!IntoWindow());
}

void GlFrontBuffer::CopyWindowTurnedOver(GLuint to, GLuint scratch)
{
    // GL resolves samples only into a rectangle of the same place and size: a multisampled
    // window is resolved into scratch first, and turned over from there.
    GLuint from = 0;
    if (m_device.m_buffers.Samples() > 0) {
        Copy(0, scratch, false);
        from = scratch;
    }
    Copy(from, to, true);
}

void GlFrontBuffer::Copy(GLuint from, GLuint to, bool turnedOver)
{
    const int width = m_device.m_buffers.Width();
    const int height = m_device.m_buffers.Height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glReadBuffer(from == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, turnedOver ? height : 0, width,
                      turnedOver ? 0 : height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_device.BindRenderTarget();
}
