// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/settings.h"
#include "app/window_proc.h"
#include "display/display.h"
#include "scene/scene_math.h"

float g_spinAngle = 0.0f;

void Scene::Render()
{
    if (!g_device)
        return;

    if (g_keys[kKeyL] && g_keys[VK_CONTROL]) {
        g_keys[kKeyL] = 0;
        g_settings.english = g_settings.english ? 0 : 1;
    }

    g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    g_device->BeginScene();

    MoveCamera();

    g_spinAngle += 90.0f * m_frameTime;
    D3DMATRIX world = BuildWorldMatrix(m_pitch, m_yaw, m_position, g_spinAngle);
    g_device->SetTransform(D3DTS_WORLD, &world);

    g_device->SetRenderState(D3DRS_LIGHTING, g_keys[kKeyL] ? FALSE : TRUE);
    g_device->SetRenderState(D3DRS_FILLMODE, g_keys[kKeyP] ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    if (g_keys[kKeyT]) {
        // The texture stays bound; only the stage stops using it.
        g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    } else {
        g_device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        g_device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        g_device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
        g_device->SetTexture(0, m_texture);
    }

    g_device->SetStreamSource(0, m_vertexBuffer, sizeof(SphereVertex));
    g_device->SetVertexShader(kSphereFvf);

    g_device->SetRenderState(D3DRS_SHADEMODE, g_keys[kKeyF] ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);

    for (std::int32_t i = 0; i < m_bands; ++i)
        g_device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2 * i * (m_segments + 1), 2 * m_segments);

    // The front buffer still holds the previous frame: that is the one captured.
    if (g_keys[VK_F12])
        SaveScreenshot();

    m_font->Begin();
    UpdateFrameRate();
    DrawOverlay();
    m_font->End();

    g_device->EndScene();
    g_device->Present(nullptr, nullptr, nullptr, nullptr);
}
