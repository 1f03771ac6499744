// SPDX-License-Identifier: MIT
// Frames drawn straight into the window, and the front buffer kept as their record or a copy; see
// gl_front_buffer.h.
#include "gl_front_buffer.h"

#include "gl_es_draw.h"
#include "gl_text.h"
#include "platform/hooks/hooks_export.h"

#include <algorithm>
#include <cstring>
#include <string>

GlPresent GlPlanPresent(bool intoWindow, bool fits, bool replayable, bool read, bool copyAsked)
{
    if (!intoWindow)
        return GlPresent::kImage;
    const bool record = replayable && !copyAsked;
    if (!fits)
        return record ? GlPresent::kImageFromRecord : GlPresent::kImageFromWindow;
    return record && !read ? GlPresent::kWindowAsRecord : GlPresent::kWindowAsCopy;
}

GlWindowBits GlAskWindowBits()
{
    GlWindowBits bits;
    GlForgetErrors();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // ES names the default framebuffer's colour GL_BACK.
    const GLenum colour = GlEs() ? GL_BACK : GL_BACK_LEFT;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &bits.red);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &bits.green);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, colour,
                                          GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, &bits.blue);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits.depth);
    // A window without stencil has no stencil attachment to ask the size of.
    GLint stencilType = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &stencilType);
    if (stencilType != GL_NONE)
        glGetFramebufferAttachmentParameteriv(
            GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits.stencil);
    bits.samples = HostGlWindowSamples();
    if (bits.samples >= 0) {
        bits.sampleBuffers = bits.samples > 0 ? 1 : 0;
    } else {
        glGetIntegerv(GL_SAMPLE_BUFFERS, &bits.sampleBuffers);
        glGetIntegerv(GL_SAMPLES, &bits.samples);
    }
    bits.asked = GlTakeError() == GL_NO_ERROR;
    return bits;
}

void GlFrontBuffer::Start(D3DFORMAT color, const HostGlBuffers &window, const GlWindowBits &bits)
{
    m_windowMatches = WindowMatchesFormats(color, window, bits);
}

bool GlFrontBuffer::WindowMatchesFormats(D3DFORMAT color, const HostGlBuffers &wanted,
                                         const GlWindowBits &bits) const
{
    const GlBufferFormats &f = m_buffers.Formats();
    // An image of these formats and the window's buffers give the same pixels for the same draws
    // when the window's buffers have the same bits and samples; 16-bit colour and an alpha
    // channel to keep need the image. A WebGL canvas is blank again once the page has shown it,
    // which the front buffer never reads: it is the shown frame's record or a copy made at
    // Present, before the page shows the canvas.
    if ((color != D3DFMT_X8R8G8B8 && color != D3DFMT_R8G8B8) ||
        (f.depth != GL_DEPTH_COMPONENT16 && f.depth != GL_DEPTH_COMPONENT24 &&
         f.depth != GL_DEPTH24_STENCIL8))
        return false;
    if (wanted.samples != f.samples)
        return false;
    if (!bits.asked || bits.red != 8 || bits.green != 8 || bits.blue != 8 ||
        bits.depth != wanted.depthBits || bits.stencil != wanted.stencilBits ||
        bits.sampleBuffers != (wanted.samples > 0 ? 1 : 0) ||
        (wanted.samples > 0 && bits.samples != wanted.samples))
        return false;
    // The front buffer of a multisampled window is its frame resolved into an image.
    return wanted.samples == 0 || m_buffers.ResolvesWindow();
}

bool GlFrontBuffer::Fits(int drawableWidth, int drawableHeight) const
{
    return m_windowMatches && drawableWidth == m_buffers.Width() &&
           drawableHeight == m_buffers.Height();
}

void GlFrontBuffer::BeginFrame(int drawableWidth, int drawableHeight, bool windowBound)
{
    if (m_framesBegun < 2)
        ++m_framesBegun;
    // The record is drawn again in the back image, which the next frame now needs itself.
    if (!Fits(drawableWidth, drawableHeight)) {
        UpdateFrontImage();
        m_state = State::kImages;
    } else if (m_state == State::kImages) {
        m_state = State::kWindow;
    }
    m_recording.Reset();
    if (!m_doomed.empty())
        DeleteUnread();
    m_buffers.SetSceneInWindow(DrawsIntoWindow());
    m_pipeline.SetTopFirst(!DrawsIntoWindow());
    if (!windowBound || !DrawsIntoWindow())
        m_buffers.BindScene();
}

void GlFrontBuffer::RecordClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                                const D3DRECT *rects)
{
    if (DrawsIntoWindow())
        m_recording.AddClear(flags, color, z, stencil, count, rects);
}

void GlFrontBuffer::RecordDraw(GLuint vbo, unsigned stride, GLuint texture, GLenum mode,
                               GLint first, GLsizei vertices)
{
    if (!DrawsIntoWindow())
        return;
    m_recording.AddDraw(m_pipeline.Current(), m_pipeline.Version(), vbo, stride, texture, mode,
                        first, vertices);
    // ES draws these from index lists made of the vertices at the time (gl_es_draw.h), which a
    // record does not keep: the frame is copied out of the window at Present instead.
    if (GlEs() && GlEsDraw::Needed(m_pipeline.Current(), mode))
        m_recording.Spoil();
}

void GlFrontBuffer::RecordText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                               const RECT &clip)
{
    if (DrawsIntoWindow())
        m_recording.AddText(atlas, quads, count, color, clip);
}

void GlFrontBuffer::BeforeChange(GlResource kind, GLuint name, const GlAtlasArea *area)
{
    if (m_state == State::kWindowKept && m_shown.Reads(kind, name, area))
        UpdateFrontImage();
    if (m_recording.Reads(kind, name, area))
        m_recording.Spoil();
}

void GlFrontBuffer::Delete(GlResource kind, GLuint name)
{
    m_doomed.emplace_back(kind, name);
    DeleteUnread();
}

bool GlFrontBuffer::Unread(GlResource kind, GLuint name) const
{
    return !(m_state == State::kWindowKept && m_shown.Reads(kind, name)) &&
           !m_recording.Reads(kind, name);
}

void GlFrontBuffer::DeleteUnread()
{
    auto deleted = [this](const std::pair<GlResource, GLuint> &doomed) {
        if (!Unread(doomed.first, doomed.second))
            return false;
        DeleteNow(doomed.first, doomed.second);
        return true;
    };
    m_doomed.erase(std::remove_if(m_doomed.begin(), m_doomed.end(), deleted), m_doomed.end());
}

void GlFrontBuffer::DeleteAll()
{
    for (const std::pair<GlResource, GLuint> &doomed : m_doomed)
        DeleteNow(doomed.first, doomed.second);
    m_doomed.clear();
}

void GlFrontBuffer::DeleteNow(GlResource kind, GLuint name)
{
    switch (kind) {
    case GlResource::kVertexBuffer:
        glDeleteBuffers(1, &name);
        break;
    case GlResource::kTexture:
        glDeleteTextures(1, &name);
        break;
    case GlResource::kAtlas:
        m_text.DestroyAtlas(name);
        m_pipeline.ForgetGlState();
        break;
    }
}

GlPresent GlFrontBuffer::PlanPresent(int drawableWidth, int drawableHeight) const
{
    return GlPlanPresent(DrawsIntoWindow(), Fits(drawableWidth, drawableHeight),
                         m_recording.Replayable(m_buffers.Formats().depth != 0), m_readThisFrame,
                         HookCopyFrontAtPresent());
}

HookFrame GlFrontBuffer::ReadWindow()
{
    HookFrame image;
    image.width = m_buffers.Width();
    image.height = m_buffers.Height();
    // A multisampled window is read as it is shown, resolved: reading its pixels straight
    // gives one sample of each (Mesa's software renderer). The back image holds nothing now.
    GLuint from = 0;
    if (m_buffers.Samples() > 0) {
        from = m_buffers.BackImage();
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
    m_buffers.BindScene();
    return image;
}

void GlFrontBuffer::TakeFrame(GlPresent plan)
{
    switch (plan) {
    case GlPresent::kWindowAsRecord:
        std::swap(m_shown, m_recording);
        m_state = State::kWindowKept;
        m_readThisFrame = false;
        break;
    case GlPresent::kWindowAsCopy:
        // The back image holds nothing while frames go into the window.
        CopyWindowTurnedOver(m_buffers.FrontImage(), m_buffers.BackImage());
        m_state = State::kWindow;
        m_readThisFrame = false;
        break;
    case GlPresent::kImageFromRecord:
        // This frame replaces the front buffer at the buffers' swap: the one kept is dropped.
        // Drawn as the images draw a frame: into the render target, rows top first.
        m_state = State::kWindow;
        glBindFramebuffer(GL_FRAMEBUFFER, m_buffers.RenderTarget());
        Replay(m_recording, true);
        m_buffers.ResolveBack();
        break;
    case GlPresent::kImageFromWindow:
        // As above; the front image is free until the swap.
        m_state = State::kWindow;
        CopyWindowTurnedOver(m_buffers.BackImage(), m_buffers.FrontImage());
        break;
    case GlPresent::kImage:
        m_buffers.ResolveBack();
        break;
    }
}

void GlFrontBuffer::UpdateFrontImage()
{
    if (m_state != State::kWindowKept)
        return;
    m_state = State::kWindow;
    if (m_buffers.Samples() > 0) {
        // A window's samples lie within each pixel as in its memory, top row first (Mesa), so
        // the record is drawn top first into the multisampled target, where every pixel then
        // resolves as in the window, straight into the front image, which holds its rows top
        // first too. Drawn bottom first, the edges would come out otherwise.
        glBindFramebuffer(GL_FRAMEBUFFER, m_buffers.RenderTarget());
        Replay(m_shown, true);
        Copy(m_buffers.RenderTarget(), m_buffers.FrontImage(), false);
        return;
    }
    // Drawn as in the window, rows bottom first, so that every pixel comes out the same; then
    // turned over into the front image, which holds its rows top first.
    glBindFramebuffer(GL_FRAMEBUFFER, m_buffers.BackImage());
    Replay(m_shown, false);
    Copy(m_buffers.BackImage(), m_buffers.FrontImage(), true);
}

void GlFrontBuffer::UpdateFrontImageForReading()
{
    if (m_framesBegun > 1)
        return UpdateFrontImage();
    if (DrawsIntoWindow()) {
        // The back image holds nothing while frames go into the window.
        CopyWindowTurnedOver(m_buffers.FrontImage(), m_buffers.BackImage());
    } else {
        m_buffers.ResolveBack();
        Copy(m_buffers.BackImage(), m_buffers.FrontImage(), false);
    }
}

void GlFrontBuffer::Replay(const GlFrameRecord &record, bool topFirst)
{
    const int width = m_buffers.Width();
    const int height = m_buffers.Height();
    const GlPipeline::State live = m_pipeline.Current();
    m_pipeline.SetTopFirst(topFirst);
    const GlPipeline::State *restored = nullptr;
    for (const GlFrameRecord::Step &step : record.Steps()) {
        switch (step.kind) {
        case GlFrameRecord::Step::kClear:
            m_buffers.Clear(m_gl, static_cast<DWORD>(step.count), record.RectsOf(step), step.flags,
                            step.color, step.z, step.stencil, topFirst);
            break;
        case GlFrameRecord::Step::kDraw: {
            const GlPipeline::State &state = record.StateOf(step);
            if (&state != restored) {
                m_pipeline.Restore(state);
                restored = &state;
            }
            // Every program the record uses was built when the frame was first drawn.
            std::string why;
            if (m_pipeline.Apply(step.vbo, step.stride, step.texture, &why))
                glDrawArrays(step.mode, step.first, step.vertices);
            break;
        }
        case GlFrameRecord::Step::kText:
            m_text.Draw(step.atlas, record.QuadsOf(step), static_cast<int>(step.count), step.color,
                        step.clip, width, height, topFirst);
            break;
        }
    }
    m_pipeline.Restore(live);
    m_pipeline.SetTopFirst(!DrawsIntoWindow());
}

void GlFrontBuffer::CopyWindowTurnedOver(GLuint to, GLuint scratch)
{
    // GL resolves samples only into a rectangle of the same place and size: a multisampled
    // window is resolved into scratch first, and turned over from there.
    GLuint from = 0;
    if (m_buffers.Samples() > 0) {
        Copy(0, scratch, false);
        from = scratch;
    }
    Copy(from, to, true);
}

void GlFrontBuffer::Copy(GLuint from, GLuint to, bool turnedOver)
{
    const int width = m_buffers.Width();
    const int height = m_buffers.Height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glReadBuffer(from == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, turnedOver ? height : 0, width,
                      turnedOver ? 0 : height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_buffers.BindScene();
}
