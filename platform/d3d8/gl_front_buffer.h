// SPDX-License-Identifier: MIT
// Keeping the front buffer while frames are drawn straight into the window. A frame that the window
// shows at its own size is drawn into the window and its steps are recorded (gl_frame_record.h).
// The window's pixels cannot be read back exactly (covered parts, no readable front buffer), so at
// Present the shown frame becomes the front buffer either as its record, drawn once more into the
// front image when the front buffer is read, or as a copy out of the window. Frames the window does
// not show at their own size go through the back image, and the front image is the front buffer.
//
// One rule for what the records read (vertex buffers, textures, glyph atlases alike): before such a
// resource changes, BeforeChange draws the shown record into the front image and spoils the record
// of the frame under way, which Present then copies out of the window instead; a resource that
// goes is deleted once no record reads it.
//
// The states, and what moves them:
//
//   state        the frame goes into   the front buffer is
//   kImages      the back image        the front image
//   kWindow      the window            the front image
//   kWindowKept  the window            the record of the frame shown
//
//   from          BeginFrame,   BeginFrame,    TakeFrame at Present          UpdateFrontImage
//                 window fits   it does not
//   kImages       kWindow       kImages        kImage: kImages               kImages
//   kWindow       kWindow       kImages        kWindowAsRecord: kWindowKept  kWindow
//                                              the other plans: kWindow
//   kWindowKept   kWindowKept   kImages (*)    as from kWindow               kWindow (*)
//
//   (*) the record kept is drawn into the front image first.
//
// UpdateFrontImage runs where the front buffer is read, and before a resource that the record
// kept reads changes; before the first Present, a read takes the frame being drawn.
//
// Every call needs the device's context current.
#pragma once

#include "gl_frame_record.h"
#include "gl_framebuffers.h"
#include "gl_pipeline.h"
#include "gl_state.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/host/host_export.h"

#include "gl_api.h"

#include <utility>
#include <vector>

class GlTextRenderer;
struct HookFrame;

// What Present does with a frame.
enum class GlPresent {
    kWindowAsRecord,  // drawn into the window, which has its size: shown, kept as its record
    kWindowAsCopy,    // the same, kept as a copy out of the window
    kImageFromRecord, // drawn into a window that changed size since: the record drawn into the
                      // back image, shown from there scaled
    kImageFromWindow, // the same, the frame copied out of the window into the back image
    kImage,           // drawn into the back image: shown from there
};

// The one place that decides it, from where the frame was drawn (intoWindow), whether the window
// still has the frame's size (fits), whether the frame's record alone makes it (replayable),
// whether the front buffer was read during the frame (read: F12 held, where a copy costs less
// than drawing the record again frame after frame) and whether a hook asks for copies.
GlPresent GlPlanPresent(bool intoWindow, bool fits, bool replayable, bool read, bool copyAsked);
// The frame is shown from the window (the plans kWindow*), not from the back image.
inline bool GlShownFromWindow(GlPresent plan)
{
    return plan == GlPresent::kWindowAsRecord || plan == GlPresent::kWindowAsCopy;
}

// The window's buffers as GL tells them. Asked before the device sends GL any work: an answer
// waits for everything sent before it, which in a page is a round trip to the browser's GPU
// process that would also wait for the device's first shaders to link.
struct GlWindowBits {
    bool asked = false; // GL answered without an error
    GLint red = 0, green = 0, blue = 0, depth = 0, stencil = 0, sampleBuffers = 0, samples = 0;
};
GlWindowBits GlAskWindowBits();

class GlFrontBuffer {
  public:
    // The device's buffers, its pipeline and record of GL state, and its text: a record is drawn
    // again with them as the device drew it.
    GlFrontBuffer(GlFramebuffers &buffers, GlPipeline &pipeline, GlState &gl, GlTextRenderer &text)
        : m_buffers(buffers), m_pipeline(pipeline), m_gl(gl), m_text(text)
    {
    }
    // Once the buffers are made: whether the window's buffers, made as window asks and of the
    // bits GL told, give the same pixels as the back image of color's format for the same draws.
    void Start(D3DFORMAT color, const HostGlBuffers &window, const GlWindowBits &bits);
    bool DrawsIntoWindow() const { return m_state != State::kImages; }
    // The next frame: into the window where it fits, otherwise into the back image, and the
    // buffers' scene framebuffer bound for it. windowBound: the frame before went into the
    // window, which is still bound.
    void BeginFrame(int drawableWidth, int drawableHeight, bool windowBound);

    // The frame's steps, as they are drawn.
    void RecordClear(DWORD flags, D3DCOLOR color, float z, DWORD stencil, DWORD count,
                     const D3DRECT *rects);
    void RecordDraw(GLuint vbo, unsigned stride, GLuint texture, GLenum mode, GLint first,
                    GLsizei vertices);
    void RecordText(unsigned atlas, const GlTextQuad *quads, int count, D3DCOLOR color,
                    const RECT &clip);
    // area: the part of an atlas that changes, where only a part does.
    void BeforeChange(GlResource kind, GLuint name, const GlAtlasArea *area = nullptr);
    // Deletes the resource now, or once no record reads it (an atlas through the text renderer).
    void Delete(GlResource kind, GLuint name);
    // When the device goes: every resource still waiting is deleted.
    void DeleteAll();

    // Present's plan for the frame ending now in a drawable of that size.
    GlPresent PlanPresent(int drawableWidth, int drawableHeight) const;
    // The window's frame, top row first, opaque, before Present swaps it away.
    HookFrame ReadWindow();
    // Present, before the frame is shown: the frame becomes the front buffer as the plan says.
    // For the plans kImage*, the back image then holds the frame, resolved, to be shown from
    // there.
    void TakeFrame(GlPresent plan);

    // Makes the front image hold the front buffer, drawing the record kept into it.
    void UpdateFrontImage();
    // UpdateFrontImage for GetFrontBuffer. Before the device's first Present nothing has been
    // shown: the front buffer is then the frame being drawn, so that a capture in a new display's
    // first frame (F12 held through F4) shows that display rather than black.
    void UpdateFrontImageForReading();
    // The program read the front buffer in this frame.
    void NoteRead() { m_readThisFrame = true; }

  private:
    enum class State { kImages, kWindow, kWindowKept };

    // Whether a frame can be drawn straight into the window of drawable size w x h.
    bool Fits(int drawableWidth, int drawableHeight) const;
    // Draws a record into the framebuffer bound, as it was drawn into the window (rows bottom
    // first) or for an image (top first); the states of the frame under way are kept.
    void Replay(const GlFrameRecord &record, bool topFirst);
    // Copies the window's frame into the image to, turned upside down, by way of the image
    // scratch where the window is multisampled.
    void CopyWindowTurnedOver(GLuint to, GLuint scratch);
    // Copies framebuffer from (0: the window's back buffer) into to, turned upside down or not.
    void Copy(GLuint from, GLuint to, bool turnedOver);
    bool WindowMatchesFormats(D3DFORMAT color, const HostGlBuffers &window,
                              const GlWindowBits &bits) const;
    bool Unread(GlResource kind, GLuint name) const;
    void DeleteUnread();
    void DeleteNow(GlResource kind, GLuint name);

    GlFramebuffers &m_buffers;
    GlPipeline &m_pipeline;
    GlState &m_gl;
    GlTextRenderer &m_text;
    State m_state = State::kImages;
    bool m_windowMatches = false; // the window's buffers have the back buffer's formats
    bool m_readThisFrame = false;
    int m_framesBegun = 0; // 1 until the first Present
    GlFrameRecord m_recording;
    GlFrameRecord m_shown;
    std::vector<std::pair<GlResource, GLuint>> m_doomed; // deleted by DeleteUnread
};
