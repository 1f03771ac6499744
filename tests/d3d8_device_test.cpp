// SPDX-License-Identifier: MIT
// Device creation, reference counting and the calls a device refuses.
#include "d3d8_test_support.h"

#include <functional>
#include <string>

namespace {

struct CreationCase {
    const char *name;
    std::function<void(D3DPRESENT_PARAMETERS &)> change;
    bool windowed;
    bool succeeds;
    bool succeedsOnEs = true; // where it succeeds on OpenGL 3.3
};

void PrintTo(const CreationCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeviceCreationTest : public DeviceTest, public ::testing::WithParamInterface<CreationCase> {};

// Mesa's llvmpipe offers 4 samples only, so 2 and 3 are types the driver cannot give.
const CreationCase g_creationCases[] = {
    {"WindowedDesktopFormat", [](D3DPRESENT_PARAMETERS &) {}, true, true},
    {"WindowedD16", [](D3DPRESENT_PARAMETERS &p) { p.AutoDepthStencilFormat = D3DFMT_D16; }, true,
     true},
    {"WindowedD24S8", [](D3DPRESENT_PARAMETERS &p) { p.AutoDepthStencilFormat = D3DFMT_D24S8; },
     true, true},
    // ES has no 32-bit integer depth.
    {"WindowedD32", [](D3DPRESENT_PARAMETERS &p) { p.AutoDepthStencilFormat = D3DFMT_D32; }, true,
     true, false},
    {"DepthFormatNotDepth",
     [](D3DPRESENT_PARAMETERS &p) { p.AutoDepthStencilFormat = D3DFMT_X8R8G8B8; }, true, false},
    {"NoDepthIgnoresItsFormat",
     [](D3DPRESENT_PARAMETERS &p) {
         p.EnableAutoDepthStencil = FALSE;
         p.AutoDepthStencilFormat = D3DFMT_UNKNOWN;
     },
     true, true},
    {"WindowedNotDesktopFormat",
     [](D3DPRESENT_PARAMETERS &p) { p.BackBufferFormat = D3DFMT_R5G6B5; }, true, false},
    {"WindowedAlphaFormat", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferFormat = D3DFMT_A8R8G8B8; },
     true, false},
    {"WindowedClientSize",
     [](D3DPRESENT_PARAMETERS &p) { p.BackBufferWidth = p.BackBufferHeight = 0; }, true, true},
    {"FullScreenR5G6B5", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferFormat = D3DFMT_R5G6B5; },
     false, true},
    {"FullScreenR8G8B8", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferFormat = D3DFMT_R8G8B8; },
     false, true},
    {"FullScreenX8R8G8B8", [](D3DPRESENT_PARAMETERS &) {}, false, true},
    {"FullScreenX1R5G5B5", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferFormat = D3DFMT_X1R5G5B5; },
     false, false},
    {"FullScreenZeroWidth", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferWidth = 0; }, false, false},
    {"FullScreenBeyondDriver",
     [](D3DPRESENT_PARAMETERS &p) { p.BackBufferWidth = p.BackBufferHeight = 40000; }, false,
     false},
    {"WindowedBeyondDriver", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferWidth = 40000; }, true,
     false},
    {"Multisample4", [](D3DPRESENT_PARAMETERS &p) { p.MultiSampleType = D3DMULTISAMPLE_TYPE(4); },
     true, true},
    {"Multisample2", [](D3DPRESENT_PARAMETERS &p) { p.MultiSampleType = D3DMULTISAMPLE_TYPE(2); },
     true, false},
    {"Multisample1", [](D3DPRESENT_PARAMETERS &p) { p.MultiSampleType = D3DMULTISAMPLE_TYPE(1); },
     true, false},
    {"Multisample3", [](D3DPRESENT_PARAMETERS &p) { p.MultiSampleType = D3DMULTISAMPLE_TYPE(3); },
     true, false},
    {"Multisample17", [](D3DPRESENT_PARAMETERS &p) { p.MultiSampleType = D3DMULTISAMPLE_TYPE(17); },
     true, false},
    {"Multisample64", [](D3DPRESENT_PARAMETERS &p) { p.MultiSampleType = D3DMULTISAMPLE_TYPE(64); },
     true, false},
    {"MultisampleNeedsDiscard",
     [](D3DPRESENT_PARAMETERS &p) {
         p.MultiSampleType = D3DMULTISAMPLE_TYPE(4);
         p.SwapEffect = D3DSWAPEFFECT_FLIP;
     },
     true, false},
    {"ThreeBackBuffers", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferCount = 3; }, true, true},
    {"FourBackBuffers", [](D3DPRESENT_PARAMETERS &p) { p.BackBufferCount = 4; }, true, false},
    {"UnknownSwapEffect", [](D3DPRESENT_PARAMETERS &p) { p.SwapEffect = D3DSWAPEFFECT(9); }, true,
     false},
    {"NoWindow", [](D3DPRESENT_PARAMETERS &p) { p.hDeviceWindow = reinterpret_cast<HWND>(8); },
     true, false},
};

TEST_P(DeviceCreationTest, SucceedsOnlyForWhatCanBeGiven)
{
    const CreationCase &c = GetParam();
    D3DPRESENT_PARAMETERS p = c.windowed ? Windowed() : FullScreen(320, 240, D3DFMT_X8R8G8B8);
    c.change(p);
    const HRESULT result = Create(p);
    if (c.succeeds && (c.succeedsOnEs || !OnEsPath())) {
        EXPECT_EQ(result, D3D_OK);
        EXPECT_NE(m_device, nullptr);
    } else {
        EXPECT_LT(result, 0);
        EXPECT_EQ(m_device, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceCreationTest, ::testing::ValuesIn(g_creationCases),
                         [](const ::testing::TestParamInfo<CreationCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(DeviceTest, CreationRefusesWrongAdapterTypeWindowAndFlags)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    const DWORD hardware = D3DCREATE_HARDWARE_VERTEXPROCESSING;
    EXPECT_LT(m_d3d->CreateDevice(1, D3DDEVTYPE_HAL, m_window, hardware, &p, &m_device), 0);
    EXPECT_LT(m_d3d->CreateDevice(0, D3DDEVTYPE_REF, m_window, hardware, &p, &m_device), 0);
    EXPECT_LT(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, hardware, &p, &m_device), 0);
    EXPECT_LT(Create(p, 0), 0);
    EXPECT_LT(Create(p, D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING),
              0);
    EXPECT_EQ(m_device, nullptr);
    EXPECT_EQ(Create(p, D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
}

TEST_F(DeviceTest, CreationLogsItsArgumentsEvenWhenItFails)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    p.MultiSampleType = D3DMULTISAMPLE_TYPE(17);
    SeamClearDeviceLog();
    EXPECT_LT(Create(p, D3DCREATE_SOFTWARE_VERTEXPROCESSING), 0);
    ASSERT_FALSE(SeamDeviceLog().empty());
    const SeamCall &call = SeamDeviceLog().back();
    EXPECT_EQ(call.name, "CreateDevice");
    const std::vector<double> expected = {D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                          kWidth,
                                          kHeight,
                                          D3DFMT_X8R8G8B8,
                                          1,
                                          17,
                                          D3DSWAPEFFECT_DISCARD,
                                          1,
                                          1,
                                          D3DFMT_D24X8,
                                          0,
                                          0,
                                          0};
    EXPECT_EQ(call.args, expected);
}

TEST_F(DeviceTest, WindowedSizeZeroTakesTheClientArea)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    p.BackBufferWidth = p.BackBufferHeight = 0;
    ASSERT_EQ(m_d3d->CreateDevice(0, D3DDEVTYPE_HAL, m_window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                  &p, &m_device),
              D3D_OK);
    EXPECT_EQ(p.BackBufferWidth, UINT(kWidth));
    EXPECT_EQ(p.BackBufferHeight, UINT(kHeight));
    ASSERT_EQ(m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(m_device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const SeamImage frame = SeamReadFrontBuffer();
    EXPECT_EQ(frame.width, kWidth);
    EXPECT_EQ(frame.height, kHeight);
}

TEST_F(DeviceTest, VertexProcessingFaultsFailTheirOwnKindOnly)
{
    SeamFailCall(HookFault::kCreateDeviceHardware);
    EXPECT_LT(Create(Windowed(), D3DCREATE_HARDWARE_VERTEXPROCESSING), 0);
    EXPECT_EQ(Create(Windowed(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
    SeamFailCall(HookFault::kCreateDeviceSoftware, 2);
    EXPECT_LT(Create(Windowed(), D3DCREATE_SOFTWARE_VERTEXPROCESSING), 0);
    EXPECT_EQ(Create(Windowed(), D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
}

TEST(Direct3DCreate8Test, RefusesOtherVersionsAndItsFault)
{
    SeamEnable();
    EXPECT_EQ(Direct3DCreate8(219), nullptr);
    SeamFailCall(HookFault::kDirect3DCreate8);
    EXPECT_EQ(Direct3DCreate8(D3D_SDK_VERSION), nullptr);
    IDirect3D8 *d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Direct3DCreate8Test, AdapterModeFollowsTheDesktop)
{
    SeamEnable();
    IDirect3D8 *d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    D3DDISPLAYMODE mode{};
    SeamSetDesktopMode(800, 600, 16);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 800u);
    EXPECT_EQ(mode.Height, 600u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    SeamSetDesktopMode(1280, 1024, 32);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1280u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
    SeamFailCall(HookFault::kGetAdapterDisplayMode,
                 SeamCallCount(HookFault::kGetAdapterDisplayMode) + 1);
    EXPECT_LT(d3d->GetAdapterDisplayMode(0, &mode), 0);
    d3d->Release();
}

TEST_F(DeviceTest, DisplayModeIsTheDesktopInAWindowAndTheAskedModeInFullScreen)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(m_device->GetDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.Width, 1024u);
    EXPECT_EQ(mode.Height, 768u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);

    ASSERT_EQ(Create(FullScreen(640, 480, D3DFMT_R5G6B5)), D3D_OK);
    ASSERT_EQ(m_device->GetDisplayMode(&mode), D3D_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(mode.Height, 480u);
    EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
    SeamFailCall(HookFault::kGetDisplayMode, SeamCallCount(HookFault::kGetDisplayMode) + 1);
    EXPECT_LT(m_device->GetDisplayMode(&mode), 0);
}

TEST_F(DeviceTest, ReferencesKeepObjectsAliveUntilTheLastRelease)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    // The device holds the Direct3D object.
    EXPECT_EQ(m_d3d->Release(), 1u);
    m_d3d = nullptr;

    IDirect3DVertexBuffer8 *buffer = Buffer({{0, 0, 0, 0, 0, -1, 0, 0}});
    IDirect3DTexture8 *texture = SolidTexture(1, 2, 3);
    IDirect3DSurface8 *surface = nullptr;
    ASSERT_EQ(m_device->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    ASSERT_EQ(m_device->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(m_device->SetStreamSource(0, buffer, sizeof(TestVertex)), D3D_OK);

    SeamClearDeviceLog();
    EXPECT_EQ(buffer->AddRef(), 2u);
    EXPECT_EQ(buffer->Release(), 1u);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(surface->AddRef(), 2u);
    EXPECT_EQ(surface->Release(), 1u);
    EXPECT_EQ(surface->Release(), 0u);
    EXPECT_EQ(m_device->AddRef(), 2u);
    EXPECT_EQ(m_device->Release(), 1u);
    EXPECT_EQ(m_device->Release(), 0u);
    m_device = nullptr;

    std::vector<HookObject> kinds;
    for (const SeamCall &call : SeamDeviceLog()) {
        if (call.name == "Release")
            kinds.push_back(static_cast<HookObject>(call.args.at(0)));
    }
    EXPECT_EQ(kinds, (std::vector<HookObject>{HookObject::kVertexBuffer, HookObject::kTexture,
                                              HookObject::kSurface, HookObject::kDevice,
                                              HookObject::kDirect3D}));
}

// Both kinds of resource are orphaned alike: refused by the device made next (which may even
// stand where the old one stood) and released without it.
TEST_F(DeviceTest, AResourceOutlivingItsDeviceRefusesWork)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DVertexBuffer8 *buffer = Buffer({{0, 0, 0, 0, 0, -1, 0, 0}});
    IDirect3DTexture8 *texture = SolidTexture(1, 2, 3);
    m_device->Release();
    m_device = nullptr;
    BYTE *data = nullptr;
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    EXPECT_EQ(m_device->SetStreamSource(0, buffer, sizeof(TestVertex)), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->SetTexture(0, texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(buffer->Release(), 0u);
    EXPECT_EQ(texture->Release(), 0u);
}

struct MisuseCase {
    const char *name;
    std::function<HRESULT(IDirect3DDevice8 *, IDirect3DVertexBuffer8 *)> call;
};

void PrintTo(const MisuseCase &c, std::ostream *os)
{
    *os << c.name;
}

class DeviceMisuseTest : public DeviceTest, public ::testing::WithParamInterface<MisuseCase> {};

const MisuseCase g_misuseCases[] = {
    {"DrawOutsideScene",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
     }},
    {"DrawWithoutStream",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         d->SetStreamSource(0, nullptr, 0);
         d->BeginScene();
         return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
     }},
    {"DrawBeyondTheBuffer",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         d->BeginScene();
         return d->DrawPrimitive(D3DPT_TRIANGLESTRIP, 1, 1);
     }},
    {"DrawNoPrimitives",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         d->BeginScene();
         return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0);
     }},
    {"DrawFromALockedBuffer",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *b) {
         BYTE *data = nullptr;
         b->Lock(0, 0, &data, 0);
         d->BeginScene();
         return d->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
     }},
    {"BeginSceneTwice",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         d->BeginScene();
         return d->BeginScene();
     }},
    {"EndSceneWithoutBegin",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) { return d->EndScene(); }},
    {"PresentInsideScene",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         d->BeginScene();
         return d->Present(nullptr, nullptr, nullptr, nullptr);
     }},
    {"LockTwice",
     [](IDirect3DDevice8 *, IDirect3DVertexBuffer8 *b) {
         BYTE *data = nullptr;
         b->Lock(0, 0, &data, 0);
         return b->Lock(0, 0, &data, 0);
     }},
    {"UnlockWithoutLock",
     [](IDirect3DDevice8 *, IDirect3DVertexBuffer8 *b) { return b->Unlock(); }},
    {"LockBeyondTheBuffer",
     [](IDirect3DDevice8 *, IDirect3DVertexBuffer8 *b) {
         BYTE *data = nullptr;
         return b->Lock(64, 64, &data, 0);
     }},
    {"OtherVertexFormat",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) { return d->SetVertexShader(0x102); }},
    {"UnknownRenderState",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         return d->SetRenderState(D3DRENDERSTATETYPE(27), TRUE);
     }},
    {"UnknownFillMode",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         return d->SetRenderState(D3DRS_FILLMODE, 7);
     }},
    {"SecondStage",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         return d->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
     }},
    {"UnknownStageState",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         return d->SetTextureStageState(0, D3DTEXTURESTAGESTATETYPE(4), 0);
     }},
    {"SecondLight",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) { return d->LightEnable(1, TRUE); }},
    {"PointLight",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         D3DLIGHT8 light{};
         light.Type = D3DLIGHT_POINT;
         return d->SetLight(0, &light);
     }},
    {"ClearStencilWithoutStencil",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         return d->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0);
     }},
    {"SurfaceOfAnotherFormat",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         IDirect3DSurface8 *surface = nullptr;
         return d->CreateImageSurface(8, 8, D3DFMT_X8R8G8B8, &surface);
     }},
    {"SurfaceTooLarge",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         IDirect3DSurface8 *surface = nullptr;
         return d->CreateImageSurface(16385, 8, D3DFMT_A8R8G8B8, &surface);
     }},
    {"SurfaceLockedTwice",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         IDirect3DSurface8 *surface = nullptr;
         d->CreateImageSurface(8, 8, D3DFMT_A8R8G8B8, &surface);
         D3DLOCKED_RECT locked{};
         surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
         const HRESULT result = surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
         surface->Release();
         return result;
     }},
    {"FrontBufferIntoAWindowSizedSurface",
     [](IDirect3DDevice8 *d, IDirect3DVertexBuffer8 *) {
         IDirect3DSurface8 *surface = nullptr;
         d->CreateImageSurface(DeviceTest::kWidth, DeviceTest::kHeight, D3DFMT_A8R8G8B8, &surface);
         const HRESULT result = d->GetFrontBuffer(surface);
         surface->Release();
         return result;
     }},
};

TEST_P(DeviceMisuseTest, FailsWithInvalidCall)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DVertexBuffer8 *buffer =
        Buffer({{0, 0, 0, 0, 0, -1, 0, 0}, {1, 0, 0, 0, 0, -1, 0, 0}, {0, 1, 0, 0, 0, -1, 0, 0}});
    ASSERT_EQ(m_device->SetStreamSource(0, buffer, sizeof(TestVertex)), D3D_OK);
    ASSERT_EQ(m_device->SetVertexShader(0x112), D3D_OK);
    EXPECT_EQ(GetParam().call(m_device, buffer), D3DERR_INVALIDCALL);
    buffer->Release();
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceMisuseTest, ::testing::ValuesIn(g_misuseCases),
                         [](const ::testing::TestParamInfo<MisuseCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(DeviceTest, ResourceFaultsFailTheirCalls)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DVertexBuffer8 *buffer = nullptr;
    SeamFailCall(HookFault::kCreateVertexBuffer);
    EXPECT_LT(m_device->CreateVertexBuffer(96, 0, 0x112, D3DPOOL_DEFAULT, &buffer), 0);
    EXPECT_EQ(buffer, nullptr);
    ASSERT_EQ(m_device->CreateVertexBuffer(96, 0, 0x112, D3DPOOL_DEFAULT, &buffer), D3D_OK);
    SeamFailCall(HookFault::kLock);
    BYTE *data = nullptr;
    EXPECT_LT(buffer->Lock(0, 0, &data, 0), 0);
    EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
    buffer->Release();

    IDirect3DSurface8 *surface = nullptr;
    SeamFailCall(HookFault::kCreateImageSurface);
    EXPECT_LT(m_device->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &surface), 0);
    ASSERT_EQ(m_device->CreateImageSurface(1024, 768, D3DFMT_A8R8G8B8, &surface), D3D_OK);
    SeamFailCall(HookFault::kGetFrontBuffer);
    EXPECT_LT(m_device->GetFrontBuffer(surface), 0);
    EXPECT_EQ(m_device->GetFrontBuffer(surface), D3D_OK);
    SeamFailCall(HookFault::kLockRect);
    D3DLOCKED_RECT locked{};
    EXPECT_LT(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), 0);
    EXPECT_EQ(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(locked.Pitch, 1024 * 4);
    surface->Release();
}

TEST_F(DeviceTest, VertexBufferLockHandsOutTheRangeAsked)
{
    ASSERT_EQ(Create(Windowed()), D3D_OK);
    IDirect3DVertexBuffer8 *buffer = nullptr;
    ASSERT_EQ(m_device->CreateVertexBuffer(96, 0, 0x112, D3DPOOL_MANAGED, &buffer), D3D_OK);
    BYTE *whole = nullptr;
    BYTE *part = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &whole, 0), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(buffer->Lock(32, 0, &part, 0), D3D_OK);
    EXPECT_EQ(part, whole + 32);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(buffer->Lock(32, 65, &part, 0), D3DERR_INVALIDCALL);
    buffer->Release();
    IDirect3DVertexBuffer8 *refused = nullptr;
    EXPECT_EQ(m_device->CreateVertexBuffer(0, 0, 0x112, D3DPOOL_DEFAULT, &refused),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(m_device->CreateVertexBuffer(96, 0, 0x102, D3DPOOL_DEFAULT, &refused),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(refused, nullptr);
}

} // namespace
