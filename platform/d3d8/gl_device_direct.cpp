// Frames drawn straight into the window: which frames can be, their record, and the front buffer
// made from the record when it is read.
#include "gl_device.h"

#include "gl_text.h"
#include "platform/hooks/hooks.h"

#include <algorithm>
#include <cstring>

bool GlDrawsIntoWindow(IDirect3DDevice8 *device)
{
    return GlIsDevice(device) && !static_cast<GlDevice *>(device)->TopFirst();
}

bool GlDevice::WindowMatchesFormats()
{
    const GlBufferFormats &f = m_setup.formats;
    const D3DFORMAT color = m_setup.parameters.BackBufferFormat;
    // An image of these formats and the window's buffers give the same pixels for the same draws;
    // 16-bit colour, an alpha channel to keep, 16-bit depth and multisampling need the image.
    if (f.samples != 0 || (color != D3DFMT_X8R8G8B8 && color != D3DFMT_R8G8B8) ||
        (f.depth != GL_DEPTH_COMPONENT24 && f.depth != GL_DEPTH24_STENCIL8))
        return false;
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, &red);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
                                          GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE, &green);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT,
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
    const bool asked = glGetError() == GL_NO_ERROR;
    BindRenderTarget();
    return asked && red == 8 && green == 8 && blue == 8 && depth == 24 && stencil == 8;
}

bool GlDevice::DirectFits(int drawableWidth, int drawableHeight) const
{
    return m_windowMatches && drawableWidth == m_buffers.Width() &&
           drawableHeight == m_buffers.Height();
}

void GlDevice::BeginFrame(int drawableWidth, int drawableHeight)
{
    const bool direct = DirectFits(drawableWidth, drawableHeight);
    // The record is drawn again in the back image, which the next frame now needs itself.
    if (!direct)
        MaterialiseFront();
    m_direct = direct;
    m_recording.Reset();
    if (!m_doomed.empty())
        DeleteUnread(false);
    m_pipeline.SetTopFirst(TopFirst());
    BindRenderTarget();
}

HRESULT GlDevice::DrawText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                           const RECT &clip)
{
    const HRESULT result = Text().Draw(atlas, quads, count, color, clip, m_buffers.Width(),
                                       m_buffers.Height(), TopFirst());
    if (m_direct && result == D3D_OK && count > 0)
        m_recording.AddText(atlas, quads, count, color, clip);
    m_pipeline.ForgetGlState();
    return result;
}

void GlDevice::BeforeResourceChange(GlResource kind, GLuint name)
{
    if (m_frontPending && m_shown.Reads(kind, name))
        MaterialiseFront();
    if (m_recording.Reads(kind, name))
        m_recording.Spoil();
}

void GlDevice::DeleteResource(GlResource kind, GLuint name)
{
    m_doomed.emplace_back(kind, name);
    DeleteUnread(false);
}

void GlDevice::DeleteUnread(bool force)
{
    auto unread = [this, force](const std::pair<GlResource, GLuint> &doomed) {
        if (!force && ((m_frontPending && m_shown.Reads(doomed.first, doomed.second)) ||
                       m_recording.Reads(doomed.first, doomed.second)))
            return false;
        if (doomed.first == GlResource::kTexture)
            glDeleteTextures(1, &doomed.second);
        else
            glDeleteBuffers(1, &doomed.second);
        return true;
    };
    m_doomed.erase(std::remove_if(m_doomed.begin(), m_doomed.end(), unread), m_doomed.end());
}

void GlDevice::Replay(const GlFrameRecord &record, bool topFirst)
{
    // The states of the frame under way are put back afterwards.
    const GlPipeline::State live = m_pipeline.Current();
    m_pipeline.SetTopFirst(topFirst);
    const GlPipeline::State *restored = nullptr;
    for (const GlFrameRecord::Step &step : record.Steps()) {
        switch (step.kind) {
        case GlFrameRecord::Step::kClear:
            ClearNow(static_cast<DWORD>(step.count), record.RectsOf(step), step.flags, step.color,
                     step.z, step.stencil, topFirst);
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
            Text().Draw(step.atlas, record.QuadsOf(step), static_cast<int>(step.count), step.color,
                        step.clip, m_buffers.Width(), m_buffers.Height(), topFirst);
            m_pipeline.ForgetGlState();
            break;
        }
    }
    m_pipeline.Restore(live);
    m_pipeline.SetTopFirst(TopFirst());
}

void GlDevice::MaterialiseFront()
{
    if (!m_frontPending)
        return;
    m_frontPending = false;
    MakeCurrent();
    // Drawn as in the window, rows bottom first, so that every pixel comes out the same; then
    // turned over into the front image, which holds its rows top first.
    glBindFramebuffer(GL_FRAMEBUFFER, m_buffers.BackImage());
    Replay(m_shown, false);
    CopyTurnedOver(m_buffers.BackImage(), m_buffers.FrontImage());
}

void GlDevice::CopyTurnedOver(GLuint from, GLuint to)
{
    const int width = m_buffers.Width();
    const int height = m_buffers.Height();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glReadBuffer(from == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    BindRenderTarget();
}

HookFrame GlDevice::ReadWindow()
{
    HookFrame image;
    image.width = m_buffers.Width();
    image.height = m_buffers.Height();
    const std::vector<std::uint8_t> bottomFirst =
        GlReadPixels(0, image.width, image.height, GL_RGBA);
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    image.rgba.resize(bottomFirst.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&image.rgba[y * row], &bottomFirst[(image.height - 1 - y) * row], row);
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = 0xFF;
    BindRenderTarget();
    return image;
}
