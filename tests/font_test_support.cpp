// SPDX-License-Identifier: MIT
#include "font_test_support.h"

#include "platform/d3dx8.h"

#include <fontconfig/fontconfig.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <unistd.h>

EmptyFontconfig::EmptyFontconfig()
{
    char path[] = "/tmp/quorvane-fontconfig-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return;
    m_path = path;
    const char config[] = "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    const bool written = write(fd, config, sizeof config - 1) == ssize_t(sizeof config - 1);
    close(fd);
    if (const char *previous = std::getenv("FONTCONFIG_FILE")) {
        m_hadPrevious = true;
        m_previous = previous;
    }
    setenv("FONTCONFIG_FILE", m_path.c_str(), 1);
    m_active = written && FcInitReinitialize();
}

EmptyFontconfig::~EmptyFontconfig()
{
    if (m_path.empty())
        return;
    if (m_hadPrevious)
        setenv("FONTCONFIG_FILE", m_previous.c_str(), 1);
    else
        unsetenv("FONTCONFIG_FILE");
    FcInitReinitialize();
    std::remove(m_path.c_str());
}

std::unique_ptr<DxFontFace> OpenProgramFace(int height)
{
    DxFontDescription d;
    d.height = height;
    d.weight = FW_BOLD;
    d.quality = ANTIALIASED_QUALITY;
    d.faceName = "Arial";
    std::string why;
    std::unique_ptr<DxFontFace> face = DxFontFace::Open(d, &why);
    EXPECT_TRUE(face) << why;
    return face;
}

std::vector<GlTextQuad> LaidOutGlyphBoxes(const char *text, int height, RECT rect)
{
    std::unique_ptr<DxFontFace> face = OpenProgramFace(height);
    if (!face)
        return {};
    DxGlyphCache glyphs(*face, 1024);
    std::vector<GlTextQuad> quads;
    DxLayoutText(glyphs, text, std::strlen(text), rect, false, &quads);
    return quads;
}
