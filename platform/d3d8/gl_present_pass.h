// SPDX-License-Identifier: MIT
// Shows the back image in the window where it cannot be copied as it is (another size or byte
// order, or SDL's offscreen driver): one triangle that samples it over the destination rectangle.
// A glBlitFramebuffer that converts or scales would cost Mesa's software renderer tens of
// milliseconds of shader building at its first use, at start-up and after every F4.
#pragma once

#include "gl_api.h"
#include "gl_state.h"

#include <string>

class GlPresentPass {
  public:
    // All calls need the device's context current. The program is built at the first Draw: a
    // device whose frames all go straight into the window never needs it.
    void Destroy();
    // Draws image into the bound draw framebuffer's rectangle (x0, y0)-(x1, y1), GL pixels, with
    // the states set through gl (the viewport left at the rectangle). False with the reason in
    // *why when the program cannot be built.
    bool Draw(GlState &gl, GLuint image, bool filtered, int x0, int y0, int x1, int y1,
              std::string *why);

  private:
    GLuint m_program = 0;
    GLuint m_vao = 0;
    GLuint m_nearest = 0;
    GLuint m_linear = 0;
};
