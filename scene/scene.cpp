// SPDX-License-Identifier: MIT
#include "scene/scene.h"

#include "app/settings.h"
#include "app/texts.h"
#include "display/display.h"
#include "platform/d3dx8.h"
#include "platform/win32.h"
#include "scene/scene_math.h"

Scene::Scene()
{
    // m_timer is the first member with a constructor: timing starts before anything else.
    m_rateTime = 0.0f;
    m_rateFrames = 0.0f;
    m_frameRate = 0.0f;
    m_font = nullptr;
    m_vertexBuffer = nullptr;
    m_texture = nullptr;
    m_pitch = 0.0f;
    m_yaw = 0.0f;
    m_position[0] = 0.0f;
    m_position[1] = 0.0f;
    m_position[2] = 15.0f;
    m_cursor[0] = g_settings.width / 2;
    m_cursor[1] = g_settings.height / 2;
    m_rateText[0] = '\0';

    SetCursorPos(g_settings.width / 2, g_settings.height / 2);

    m_frameTime = 0.005f;
    m_bands = 20;
    m_segments = 40;

    SetupRenderState();
    ShowCursor(FALSE);

    if (!CreateSphere()) {
        g_initFailed = 1;
        return;
    }
    m_font = new OverlayFont();
    if (g_initFailed)
        return;

    g_device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    g_device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    g_device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);

    HRESULT result = D3DXCreateTextureFromFileExA(
        g_device, "data/mars.JPG", 0, 0, D3DX_DEFAULT, 0, D3DFMT_R8G8B8, D3DPOOL_DEFAULT,
        D3DX_FILTER_BOX, D3DX_FILTER_BOX, 0xFF000000, nullptr, nullptr, &m_texture);
    if (FAILED(result)) {
        m_texture = nullptr;
        ShowMessageBox(g_hWnd, Texts().messages[kNoTexture], MB_OK);
        g_initFailed = 1;
    }
}

Scene::~Scene()
{
    if (m_font)
        delete m_font;
    if (m_vertexBuffer)
        m_vertexBuffer->Release();
    if (m_texture)
        m_texture->Release();
    ShowCursor(TRUE);
}

void Scene::SetupRenderState()
{
    if (!g_settings.fullscreen) {
        RECT client{0, 0, 0, 0};
        GetClientRect(g_hWnd, &client);
        SetProjection(client.right, client.bottom);
    } else {
        SetProjection(g_settings.width, g_settings.height);
    }

    g_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    g_device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);

    const D3DMATRIX identity = IdentityMatrix();
    g_device->SetTransform(D3DTS_VIEW, &identity);
    g_device->SetTransform(D3DTS_WORLD, &identity);

    D3DMATERIAL8 material{};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Specular = {0.0f, 0.0f, 0.0f, 0.0f};
    material.Emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.Power = 0.0f;
    g_device->SetMaterial(&material);

    // The view stays the identity, so this direction is in camera space: the light comes from
    // the eye and the side facing the viewer is always the lit one.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Specular = {0.0f, 0.0f, 0.0f, 0.0f};
    light.Ambient = {0.0f, 0.0f, 0.0f, 0.0f};
    light.Position = {0.0f, 0.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Range = 1000.0f;
    g_device->SetLight(0, &light);
    g_device->LightEnable(0, TRUE);

    g_device->SetRenderState(D3DRS_AMBIENT, 0);
}

void SetProjection(std::int32_t width, std::int32_t height)
{
    D3DMATRIX projection = BuildProjectionMatrix(width, height);
    g_device->SetTransform(D3DTS_PROJECTION, &projection);
}
