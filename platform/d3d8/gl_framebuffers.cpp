// SPDX-License-Identifier: MIT
#include "gl_framebuffers.h"

#include <algorithm>
#include <utility>

namespace {

// Storage without glTexStorage2D, which a 3.3 context need not have. In the window's order the
// format is left to the driver, which picks the one that matches B, G, R, A bytes.
void GlAllocateImage(GLenum format, bool windowOrder, int width, int height)
{
    if (windowOrder) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                     nullptr);
    } else {
        GLenum layout = format == GL_RGBA8 ? GL_RGBA : GL_RGB;
        GLenum type = format == GL_RGB565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
        glTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, layout, type, nullptr);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

bool GlComplete(GLuint fbo, std::string *why)
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    *why = "the driver cannot render to this back-buffer/depth format pair (framebuffer status " +
           std::to_string(status) + ")";
    return false;
}

} // namespace

bool GlFramebuffers::Create(int width, int height, const GlBufferFormats &formats, std::string *why)
{
    m_width = width;
    m_height = height;
    m_samples = formats.samples;
    // A multisampled frame resolves only into an image of exactly its own sized format.
    // ES has no B, G, R, A images.
    m_windowOrder =
        !GlEs() && m_samples == 0 && (formats.color == GL_RGB8 || formats.color == GL_RGBA8);
    m_formats = formats;
    m_back = 0;
    // Formats, not sizes, decide whether the driver can render to the pair: the check is made on
    // images of one pixel, and Prepare gives them their size.
    const int probe = 1;
    GlForgetErrors();

    glGenTextures(2, m_image);
    glGenFramebuffers(2, m_imageFbo);
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_image[i]);
        GlAllocateImage(formats.color, m_windowOrder, probe, probe);
        glBindFramebuffer(GL_FRAMEBUFFER, m_imageFbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_image[i], 0);
    }
    glBindTexture(GL_TEXTURE_2D, 0);

    if (formats.depth) {
        glGenRenderbuffers(1, &m_depth);
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, formats.depth, probe, probe);
    }
    if (m_samples > 0) {
        glGenRenderbuffers(1, &m_msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, m_msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, formats.color, probe, probe);
        GLint given = 0;
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &given);
        if (given != m_samples) {
            *why = "the driver gives " + std::to_string(given) + " samples, not " +
                   std::to_string(m_samples);
            return false;
        }
        glGenFramebuffers(1, &m_msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msColor);
        if (m_depth)
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, formats.depthAttach, GL_RENDERBUFFER,
                                      m_depth);
    } else if (m_depth) {
        for (GLuint fbo : m_imageFbo) {
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, formats.depthAttach, GL_RENDERBUFFER,
                                      m_depth);
        }
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    if (GlTakeError() == GL_OUT_OF_MEMORY) {
        *why = "no video memory for the back buffer";
        return false;
    }
    // ES 3.0 makes every framebuffer of its required formats complete, which are all the
    // device gives it: the page does not ask, as there the question costs a round trip to the
    // GPU process.
    if (!kGlPage) {
        for (GLuint fbo : m_imageFbo) {
            if (!GlComplete(fbo, why))
                return false;
        }
        if (m_msFbo && !GlComplete(m_msFbo, why))
            return false;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}

void GlFramebuffers::Prepare() const
{
    if (m_prepared)
        return;
    m_prepared = true;
    // Whenever first needed, which may be in the middle of a frame: the frame's states stay.
    GLint read = 0, draw = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    GLboolean colorMask[4], depthMask = GL_TRUE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    GLfloat color[4];
    GLfloat depth = 1.0f;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, color);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint texture = 0, renderbuffer = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);

    // The images' storage at their size: the driver's memory is touched only from here on.
    for (GLuint image : m_image) {
        glBindTexture(GL_TEXTURE_2D, image);
        GlAllocateImage(m_formats.color, m_windowOrder, m_width, m_height);
    }
    if (m_depth) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, m_formats.depth, m_width,
                                         m_height);
    }
    if (m_msColor) {
        glBindRenderbuffer(GL_RENDERBUFFER, m_msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, m_samples, m_formats.color, m_width,
                                         m_height);
    }
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(renderbuffer));

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST);
    // The front buffer is black until the first Present.
    glClearColor(0, 0, 0, 1);
    GlClearDepthTo(1.0f);
    for (GLuint fbo : m_imageFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glClear(GL_COLOR_BUFFER_BIT | (m_depth && !m_msFbo ? GL_DEPTH_BUFFER_BIT : 0));
    }
    if (m_msFbo) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
        glClear(GL_COLOR_BUFFER_BIT | (m_depth ? GL_DEPTH_BUFFER_BIT : 0));
    }

    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glDepthMask(depthMask);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
    glClearColor(color[0], color[1], color[2], color[3]);
    GlClearDepthTo(depth);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(read));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(draw));
}

void GlFramebuffers::Destroy()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, m_imageFbo);
    glDeleteTextures(2, m_image);
    if (m_msFbo)
        glDeleteFramebuffers(1, &m_msFbo);
    if (m_msColor)
        glDeleteRenderbuffers(1, &m_msColor);
    if (m_depth)
        glDeleteRenderbuffers(1, &m_depth);
    *this = GlFramebuffers();
}

GLuint GlFramebuffers::RenderTarget() const
{
    Prepare();
    return m_msFbo ? m_msFbo : m_imageFbo[m_back];
}

void GlFramebuffers::BindScene() const
{
    glBindFramebuffer(GL_FRAMEBUFFER, m_sceneInWindow ? 0 : RenderTarget());
}

void GlFramebuffers::Clear(GlState &gl, DWORD count, const D3DRECT *rects, DWORD flags,
                           D3DCOLOR color, float z, DWORD stencil, bool topFirst) const
{
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        gl.ClearColor(((color >> 16) & 0xFF) / 255.0f, ((color >> 8) & 0xFF) / 255.0f,
                      (color & 0xFF) / 255.0f, ((color >> 24) & 0xFF) / 255.0f);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        gl.ClearDepth(z);
        gl.DepthMask(true); // Clear ignores ZWRITEENABLE
        mask |= GL_DEPTH_BUFFER_BIT;
        // The window's stencil, where the device has none of its own, is cleared along: a depth
        // clear that must spare the stencil bits of every pixel costs a pass of its own.
        if (m_formats.depthAttach != GL_DEPTH_STENCIL_ATTACHMENT && !(flags & D3DCLEAR_STENCIL)) {
            gl.ClearStencil(0);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
    }
    if (flags & D3DCLEAR_STENCIL) {
        gl.ClearStencil(static_cast<GLint>(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (count == 0) {
        glClear(mask);
        return;
    }
    const LONG width = m_width;
    const LONG height = m_height;
    gl.Set(GlState::kScissorTest, true);
    for (DWORD i = 0; i < count; ++i) {
        const LONG x1 = std::max<LONG>(rects[i].x1, 0), y1 = std::max<LONG>(rects[i].y1, 0);
        const LONG x2 = std::min(rects[i].x2, width), y2 = std::min(rects[i].y2, height);
        if (x1 >= x2 || y1 >= y2)
            continue;
        gl.Scissor(x1, topFirst ? y1 : height - y2, x2 - x1, y2 - y1);
        glClear(mask);
    }
    gl.Set(GlState::kScissorTest, false);
}

void GlFramebuffers::ResolveBack()
{
    Prepare();
    if (!m_msFbo)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_imageFbo[m_back]);
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, m_width, m_height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
}

bool GlFramebuffers::ResolvesWindow() const
{
    GlForgetErrors();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_imageFbo[0]);
    glBlitFramebuffer(0, 0, 1, 1, 0, 0, 1, 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    const bool resolved = GlTakeError() == GL_NO_ERROR;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return resolved;
}

std::vector<std::uint8_t> GlFramebuffers::ReadFront(int width, int height, GLenum order) const
{
    Prepare();
    if (width == m_width && height == m_height)
        return GlReadPixels(FrontImage(), width, height, order);
    GLuint texture = 0;
    GLuint fbo = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    GlAllocateImage(GL_RGBA8, false, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FrontImage());
    glBlitFramebuffer(0, 0, m_width, m_height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    std::vector<std::uint8_t> pixels = GlReadPixels(fbo, width, height, order);
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &texture);
    return pixels;
}

void GlFramebuffers::ReadFrontInto(GLenum order, std::uint8_t *to, int rowPixels) const
{
    Prepare();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FrontImage());
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, rowPixels);
    const bool turned = GlEs() && order == GL_BGRA;
    glReadPixels(0, 0, m_width, m_height, turned ? GL_RGBA : order, GL_UNSIGNED_BYTE, to);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (!turned)
        return;
    for (int y = 0; y < m_height; ++y)
        GlSwapRedBlue(to + static_cast<std::size_t>(y) * rowPixels * 4, m_width);
}

void GlSwapRedBlue(std::uint8_t *pixels, std::size_t count)
{
    for (std::size_t i = 0; i < count * 4; i += 4)
        std::swap(pixels[i], pixels[i + 2]);
}

std::vector<std::uint8_t> GlReadPixels(GLuint fbo, int width, int height, GLenum order)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (GlEs() && order == GL_BGRA) {
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        GlSwapRedBlue(pixels.data(), pixels.size() / 4);
        return pixels;
    }
    glReadPixels(0, 0, width, height, order, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
