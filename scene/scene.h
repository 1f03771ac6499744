// SPDX-License-Identifier: MIT
// The scene: the sphere's buffer and texture, the camera, the frame timer and the overlay font.
#pragma once

#include "overlay/overlay_font.h"
#include "platform/d3d8.h"
#include "scene/frame_timer.h"

#include <cstdint>

struct SphereVertex {
    float position[3];
    float normal[3];
    float u;
    float v;
};
static_assert(sizeof(SphereVertex) == 32, "SphereVertex is 32 bytes without gaps");

constexpr DWORD kSphereFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1; // 0x112

extern float g_spinAngle;

class Scene {
  public:
    Scene();
    virtual ~Scene();

    void SetupRenderState();
    bool CreateSphere();
    void Render();
    void MoveCamera();
    void UpdateFrameRate();
    void DrawOverlay();
    void SaveScreenshot();

    IDirect3DVertexBuffer8 *m_vertexBuffer;
    IDirect3DTexture8 *m_texture;
    FrameTimer m_timer;
    OverlayFont *m_font;
    std::int32_t m_bands;
    std::int32_t m_segments;
    float m_pitch;
    float m_yaw;
    float m_position[3];
    std::int32_t m_cursor[2];
    float m_frameTime;
    float m_rateTime;
    float m_rateFrames;
    float m_frameRate;
    char m_rateText[100];
};

void SetProjection(std::int32_t width, std::int32_t height);
void BuildSphereVertices(std::int32_t bands, std::int32_t segments, SphereVertex *out);
void FormatRate(double rate, char *text);
