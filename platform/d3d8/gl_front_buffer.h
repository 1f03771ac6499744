// Keeping the front buffer while frames are drawn straight into the window. A frame that the window
// shows at its own size is drawn into the window and its steps are recorded. The window's pixels
// cannot be read back exactly (covered parts, no readable front buffer), so at Present the shown
// frame becomes the front buffer either as its record, drawn once more into the front image when
// the front buffer is read, or as a copy out of the window. Frames the window does not show at
// their own size go through the back image, and the front image is the front buffer.
//
// One rule for what the records read (vertex buffers, textures, glyph atlases alike): before such a
// resource changes, BeforeChange draws the shown record into the front image and spoils the record
// of the frame under way, which Present then copies out of the window instead; a resource that
// goes is deleted once no record reads it.
#pragma once

#include "gl_framebuffers.h"
#include "gl_pipeline.h"
#include "platform/d3d8/gl_d3dx.h"

#include "gl_api.h"

#include <cstddef>
#include <utility>
#include <vector>

class GlDevice;
struct HookFrame;

// What a step can read besides the frame's own buffers.
enum class GlResource { kVertexBuffer, kTexture, kAtlas };

// The steps of one frame drawn into the window.
class GlFrameRecord {
  public:
    struct Step {
        enum Kind { kClear, kDraw, kText } kind;
        // kClear: flags, color, z, stencil and rects[from, from + count). kText: atlas, color,
        // clip and quads[from, from + count).
        DWORD flags = 0;
        D3DCOLOR color = 0;
        float z = 0.0f;
        DWORD stencil = 0;
        unsigned atlas = 0;
        RECT clip{};
        std::size_t from = 0;
        std::size_t count = 0;
        // kDraw: glDrawArrays(mode, first, vertices) from vbo with texture, in states[state].
        std::size_t state = 0;
        GLuint vbo = 0;
        unsigned stride = 0;
        GLuint texture = 0;
        GLenum mode = 0;
        GLint first = 0;
        GLsizei vertices = 0;
    };

    // Forgets the steps, keeping the memory for the next frame.
    void Reset();
    // A resource that the steps read has changed since they ran.
    void Spoil() { m_spoilt = true; }
    bool Reads(GlResource kind, GLuint name) const;
    // The steps alone make the frame: nothing they read changed, and the first one clears the
    // whole colour buffer and, where there is one, the depth buffer.
    bool Replayable(bool hasDepth) const;

    void AddClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                  const D3DRECT *rects);
    void AddDraw(const GlPipeline &pipeline, GLuint vbo, unsigned stride, GLuint texture,
                 GLenum mode, GLint first, GLsizei vertices);
    void AddText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                 const RECT &clip);

    const std::vector<Step> &Steps() const { return m_steps; }
    const GlPipeline::State &StateOf(const Step &step) const { return m_states[step.state]; }
    const D3DRECT *RectsOf(const Step &step) const { return m_rects.data() + step.from; }
    const GlTextQuad *QuadsOf(const Step &step) const { return m_quads.data() + step.from; }

  private:
    std::vector<Step> m_steps;
    std::vector<GlPipeline::State> m_states;
    std::vector<D3DRECT> m_rects;
    std::vector<GlTextQuad> m_quads;
    unsigned m_stateVersion = 0; // of m_states.back()
    bool m_spoilt = false;
};

class GlFrontBuffer {
  public:
    enum class State {
        kImages,     // the frame goes into the back image; the front image is the front buffer
        kWindow,     // the frame goes into the window; the front image is the front buffer
        kWindowKept, // the frame goes into the window; the front buffer is the shown record
    };

    explicit GlFrontBuffer(GlDevice &device) : m_device(device) {}
    // Once the device's buffers are made: whether the window's buffers give the same pixels as the
    // back image for the same draws.
    void Start();
    State Current() const { return m_state; }
    bool IntoWindow() const { return m_state != State::kImages; }
    // Whether a frame can be drawn straight into the window of drawable size w x h.
    bool Fits(int drawableWidth, int drawableHeight) const;
    // The next frame: into the window where it fits, otherwise into the back image. windowBound:
    // the frame before went into the window, which is still bound.
    void BeginFrame(int drawableWidth, int drawableHeight, bool windowBound);

    // The frame's steps, as they are drawn.
    void Cleared(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                 const D3DRECT *rects);
    void Drew(const GlPipeline &pipeline, GLuint vbo, unsigned stride, GLuint texture, GLenum mode,
              GLint first, GLsizei vertices);
    void Texted(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                const RECT &clip);
    void BeforeChange(GlResource kind, GLuint name);
    // Deletes the resource now, or once no record reads it (an atlas through the text renderer).
    void Delete(GlResource kind, GLuint name);
    // When the device goes: every resource still waiting is deleted.
    void DeleteAll() { DeleteUnread(true); }

    // The window's frame, top row first, opaque, before Present swaps it away.
    HookFrame ReadWindow();
    // Present, for a frame drawn into the window that fits it: the frame becomes the front
    // buffer, as its record where that is enough (nothing per frame) and otherwise as a copy. While
    // the front buffer is read frame after frame (F12 held), or a hook asks for it, the copy.
    void Shown();
    // Present, for a frame drawn into a window that changed size since: the frame goes into the
    // back image, resolved, to be shown from there.
    void IntoBackImage();

    // Makes the front image hold the front buffer; Read notes that it was read in this frame.
    void Materialise();
    // Materialise for GetFrontBuffer. Before the device's first Present nothing has been shown:
    // the front buffer is then the frame being drawn, so that a capture in a new display's first
    // frame (F12 held through F4) shows that display rather than black.
    void MaterialiseForReading();
    void Read() { m_readThisFrame = true; }

  private:
    // Draws a record into the framebuffer bound, as it was drawn into the window (rows bottom
    // first) or for an image (top first); the states of the frame under way are kept.
    void Replay(const GlFrameRecord &record, bool topFirst);
    // Copies the window's frame into the image to, turned upside down, by way of the image
    // scratch where the window is multisampled.
    void CopyWindowTurnedOver(GLuint to, GLuint scratch);
    // Copies framebuffer from (0: the window's back buffer) into to, turned upside down or not.
    void Copy(GLuint from, GLuint to, bool turnedOver);
    bool WindowMatchesFormats();
    void DeleteUnread(bool all);

    GlDevice &m_device;
    State m_state = State::kImages;
    bool m_windowMatches = false; // the window's buffers have the back buffer's formats
    bool m_readThisFrame = false;
    int m_framesBegun = 0; // 1 until the first Present
    GlFrameRecord m_recording;
    GlFrameRecord m_shown;
    std::vector<std::pair<GlResource, GLuint>> m_doomed; // deleted by DeleteUnread
};
