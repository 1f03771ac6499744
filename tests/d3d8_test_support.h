// SPDX-License-Identifier: MIT
// Shared by the device tests: a real window of the platform, a Direct3D object, present
// parameters, vertices of FVF 0x112, solid-colour textures and comparing frames.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3d8/d3d8_export.h"
#include "platform/host/host_export.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct TestVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

inline LRESULT CALLBACK TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

class DeviceTest : public ::testing::Test {
  public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

  protected:
    void SetUp() override
    {
        SeamEnable();
        ASSERT_NO_FATAL_FAILURE(OpenWindow(kWidth, kHeight, 20, 30));
        m_d3d = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_d3d, nullptr) << "no Direct3D object: " << HostVideoProblem();
    }

    void TearDown() override
    {
        if (m_device)
            m_device->Release();
        if (m_d3d)
            m_d3d->Release();
        CloseWindow();
    }

    // A window whose client area is width x height with its top-left at screen (x, y).
    void OpenWindow(int width, int height, int x, int y)
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = TestWindowProc;
        wc.lpszClassName = "D3D8TEST";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        RECT outer{0, 0, width, height};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        m_window = CreateWindowExA(0, "D3D8TEST", "device test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                   CW_USEDEFAULT, outer.right - outer.left,
                                   outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_window, nullptr) << "no window: " << HostVideoProblem();
        SetWindowPos(m_window, HWND_NOTOPMOST, outer.left + x, outer.top + y,
                     outer.right - outer.left, outer.bottom - outer.top, SWP_SHOWWINDOW);
    }

    void CloseWindow()
    {
        if (m_window)
            DestroyWindow(m_window);
        m_window = nullptr;
        UnregisterClassA("D3D8TEST", nullptr);
    }

    D3DPRESENT_PARAMETERS Windowed(D3DFORMAT format = D3DFMT_X8R8G8B8) const
    {
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferWidth = kWidth;
        p.BackBufferHeight = kHeight;
        p.BackBufferFormat = format;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = m_window;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D24X8;
        return p;
    }

    D3DPRESENT_PARAMETERS FullScreen(UINT width, UINT height, D3DFORMAT format) const
    {
        D3DPRESENT_PARAMETERS p = Windowed(format);
        p.BackBufferWidth = width;
        p.BackBufferHeight = height;
        p.Windowed = FALSE;
        p.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        return p;
    }

    // World, view and projection all the identity: vertex positions are clip coordinates.
    void IdentityTransforms()
    {
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i)
            identity.m[i][i] = 1.0f;
        m_device->SetTransform(D3DTS_WORLD, &identity);
        m_device->SetTransform(D3DTS_VIEW, &identity);
        m_device->SetTransform(D3DTS_PROJECTION, &identity);
    }

    HRESULT Create(D3DPRESENT_PARAMETERS p, DWORD flags = D3DCREATE_HARDWARE_VERTEXPROCESSING)
    {
        if (m_device)
            m_device->Release();
        m_device = nullptr;
        return m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, m_window, flags, &p,
                                   &m_device);
    }

    IDirect3DVertexBuffer8 *Buffer(const std::vector<TestVertex> &vertices)
    {
        IDirect3DVertexBuffer8 *buffer = nullptr;
        const UINT length = static_cast<UINT>(vertices.size() * sizeof(TestVertex));
        EXPECT_EQ(m_device->CreateVertexBuffer(length, 0, 0x112, D3DPOOL_DEFAULT, &buffer), D3D_OK);
        BYTE *data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::copy(reinterpret_cast<const BYTE *>(vertices.data()),
                  reinterpret_cast<const BYTE *>(vertices.data()) + length, data);
        EXPECT_EQ(buffer->Unlock(), D3D_OK);
        return buffer;
    }

    IDirect3DTexture8 *SolidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::vector<GlTextureLevel> levels;
        for (int size = 4; size >= 1; size /= 2) {
            GlTextureLevel level{size, size, {}};
            for (int i = 0; i < size * size; ++i)
                level.rgb.insert(level.rgb.end(), {r, g, b});
            levels.push_back(level);
        }
        IDirect3DTexture8 *texture = nullptr;
        EXPECT_EQ(GlCreateTexture(m_device, D3DFMT_R8G8B8, levels, &texture), D3D_OK);
        return texture;
    }

    HWND m_window = nullptr;
    IDirect3D8 *m_d3d = nullptr;
    IDirect3DDevice8 *m_device = nullptr;
};

inline void ExpectNear(std::uint32_t rgb, int r, int g, int b, int tolerance, const char *what)
{
    const int gr = (rgb >> 16) & 0xFF, gg = (rgb >> 8) & 0xFF, gb = rgb & 0xFF;
    EXPECT_NEAR(gr, r, tolerance) << what;
    EXPECT_NEAR(gg, g, tolerance) << what;
    EXPECT_NEAR(gb, b, tolerance) << what;
}

// Before a frame whose front buffer is checked: a green frame presented and read, so that a front
// buffer that missed the next frame shows green, then the way the next frame is kept, copied out
// of the window at Present or drawn again from its record.
inline void ReadAGreenFrameFirst(IDirect3DDevice8 *device, bool copiedAtPresent)
{
    SeamCopyFrontBufferAtPresent(false);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF00FF00, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    SeamReadFrontBuffer();
    SeamCopyFrontBufferAtPresent(copiedAtPresent);
}

// Where two frames first differ, or "" when they are the same.
inline std::string FirstDifference(const SeamImage &a, const SeamImage &b)
{
    if (a.width != b.width || a.height != b.height)
        return "sizes differ";
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y) + ": " +
                       std::to_string(a.Pixel(x, y)) + " vs " + std::to_string(b.Pixel(x, y));
        }
    }
    return "";
}
