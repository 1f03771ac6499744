// SPDX-License-Identifier: MIT
// The back buffer and the front buffer: two single-sample colour images that swap roles at every
// Present (so keeping the shown frame costs no copy), a depth buffer, and for multisampling one
// multisampled target that Present resolves into the back image. While frames are drawn straight
// into the window, the images hold only the front buffer, drawn again from its record when read
// (a multisampled record into the multisampled target, then resolved).
//
// The images hold their rows top first, as Direct3D numbers them and as a window's memory holds
// them, so GL's y runs down the picture: the scene is drawn with its clip y negated. Where the
// format allows, the bytes are in the window's order too (B, G, R, A); then showing a frame at its
// own size is a plain memory copy for Mesa's software renderer, not a drawing pass.
#pragma once

#include "gl_state.h"
#include "platform/d3d8.h"

#include "gl_api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct GlBufferFormats {
    GLenum color;       // sized colour format: GL_RGB565, GL_RGB8 or GL_RGBA8
    GLenum depth;       // sized depth format, 0 for none
    GLenum depthAttach; // GL_DEPTH_ATTACHMENT or GL_DEPTH_STENCIL_ATTACHMENT
    int samples;        // 0: no multisampling
};

class GlFramebuffers {
  public:
    // Needs the device's context current. False with the reason in *why.
    bool Create(int width, int height, const GlBufferFormats &formats, std::string *why);
    void Destroy();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Samples() const { return m_samples; }
    const GlBufferFormats &Formats() const { return m_formats; }
    // The image framebuffer the scene draws into when it does not draw into the window.
    GLuint RenderTarget() const;
    // Where the scene draws: the window (rows bottom first) or RenderTarget() (rows top first),
    // as the front buffer chooses for each frame. BindScene binds it for drawing: between the
    // device's calls it is always the one bound.
    void SetSceneInWindow(bool inWindow) { m_sceneInWindow = inWindow; }
    bool SceneInWindow() const { return m_sceneInWindow; }
    void BindScene() const;
    // Direct3D's Clear of the framebuffer bound, through gl (the device's record of GL state),
    // the rectangles (back-buffer pixels, top row first) clipped to the buffers, into a
    // framebuffer whose rows are top first or bottom first.
    void Clear(GlState &gl, DWORD count, const D3DRECT *rects, DWORD flags, D3DCOLOR color, float z,
               DWORD stencil, bool topFirst) const;
    // Makes the back image hold the finished frame (resolving multisampling).
    void ResolveBack();
    // Whether the driver resolves the window's multisampled buffer into the images, which GL
    // may refuse for formats that differ. Asked once, before the images are first used: the
    // probe writes one pixel of an image.
    bool ResolvesWindow() const;
    GLuint BackImage() const { return Prepare(), m_imageFbo[m_back]; }
    GLuint BackTexture() const { return Prepare(), m_image[m_back]; }
    GLuint FrontImage() const { return Prepare(), m_imageFbo[1 - m_back]; }
    // The images' bytes are in the window's order (8-bit formats without multisampling).
    bool WindowOrder() const { return m_windowOrder; }
    // After Present: the back image becomes the front buffer.
    void Swap() { m_back = 1 - m_back; }

    // The front buffer scaled (linearly) to width x height, top row first, 4 bytes a pixel in
    // order (GL_RGBA or GL_BGRA).
    std::vector<std::uint8_t> ReadFront(int width, int height, GLenum order = GL_RGBA) const;
    // The front buffer at its own size into to, rows top first and rowPixels pixels apart.
    void ReadFrontInto(GLenum order, std::uint8_t *to, int rowPixels) const;

  private:
    // The images get their storage and are cleared the first time they are used, not when made:
    // while every frame goes straight into the window, they take no memory.
    void Prepare() const;

    int m_width = 0;
    int m_height = 0;
    int m_samples = 0;
    GlBufferFormats m_formats{};
    bool m_windowOrder = false;
    GLuint m_image[2] = {0, 0};
    GLuint m_imageFbo[2] = {0, 0};
    GLuint m_depth = 0;
    GLuint m_msColor = 0;
    GLuint m_msFbo = 0;
    int m_back = 0;
    bool m_sceneInWindow = false;
    mutable bool m_prepared = false;
};

// ES reads R, G, B, A bytes only: B, G, R, A is made from them, count pixels in place.
void GlSwapRedBlue(std::uint8_t *pixels, std::size_t count);
// Reads the colour of framebuffer fbo (width x height; 0: the window's back buffer) in the order
// of its rows, 4 bytes a pixel in order (GL_RGBA or GL_BGRA).
std::vector<std::uint8_t> GlReadPixels(GLuint fbo, int width, int height, GLenum order);
