// SPDX-License-Identifier: MIT
// Shared pieces of the scene and overlay tests: a display built through CreateDisplay on the
// headless device, and file and pixel helpers.
#pragma once

#include "platform/testing.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

#include <cstdint>
#include <string>

// The whole program's display and scene, windowed, on the seam's virtual clock, with every key
// up and the spin at 0. Tests call the scene's members directly.
class DisplayFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the display anew; false when CreateDisplay failed.
    bool OpenDisplay(int width, int height, bool fullscreen, int english = 1);
    void CloseDisplay();

    // Dispatches every pending window message.
    static void PumpMessages();

    // One Scene::Render; the frame it presented, read back at the back buffer's size.
    static SeamImage RenderFrame();

    // Holds the key (or clears it) in the key table.
    static void Hold(int virtualKey, bool held = true);
    static void ReleaseAllKeys();
    // One frame rendered with exactly these keys held; the keys are released afterwards.
    static SeamImage FrameWith(const std::vector<int> &keys);
};

std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &contents);

struct Rgb {
    int r, g, b;
};
Rgb PixelOf(const SeamImage &image, int x, int y);
int Brightness(Rgb colour); // r + g + b
// True when some pixel of the rectangle [x0, x1) x [y0, y1) has a channel above threshold.
bool AnyLit(const SeamImage &image, int x0, int y0, int x1, int y1, int threshold = 128);
