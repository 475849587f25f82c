// Device creation, presentation, the back buffer and depth surface, result codes and reference counts.
#include "tests/platform/d3d9/d3d9_test_support.h"

TEST(Direct3DCreate9Test, OnlyTheSdkVersionIsAccepted) {
  EXPECT_EQ(Direct3DCreate9(31), nullptr);
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  D3DDISPLAYMODE mode{};
  EXPECT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
  EXPECT_GT(mode.Width, 0u);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  // Adapter 0 is the only one, so index 1 is already out of range.
  EXPECT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3DERR_INVALIDCALL);
  EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Direct3DCreate9Test, BadPresentParametersAreRefused) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  struct Case {
    const char* What;
    UINT Width, Height;
    D3DFORMAT Format;
    D3DFORMAT Depth;
    HRESULT Expected;
  } cases[] = {
      {"zero size", 0, 480, D3DFMT_X8R8G8B8, D3DFMT_D24S8, D3DERR_INVALIDCALL},
      {"huge size", 100000, 480, D3DFMT_X8R8G8B8, D3DFMT_D24S8, D3DERR_INVALIDCALL},
      {"depth format as colour", 64, 64, D3DFMT_D24S8, D3DFMT_D24S8, D3DERR_INVALIDCALL},
      {"colour format as depth", 64, 64, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL},
  };
  // Each case has one bad field among otherwise valid ones, so a refusal points to that field.
  for (const Case& c : cases) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = c.Width;
    pp.BackBufferHeight = c.Height;
    pp.BackBufferFormat = c.Format;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = c.Depth;
    // A non-null start value proves that a failed CreateDevice itself writes null. It is never
    // dereferenced.
    IDirect3DDevice9* device = reinterpret_cast<IDirect3DDevice9*>(1);
    EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), c.Expected) << c.What;
    EXPECT_EQ(device, nullptr) << c.What;
  }
  // With no place to store the device either, the call must refuse before it writes through the
  // pointer.
  EXPECT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, nullptr, nullptr), D3DERR_INVALIDCALL);
  d3d->Release();
}

TEST(DXErrorNameTest, GivesTheSymbolicNames) {
  struct Case {
    HRESULT Code;
    const char* Name;
  } cases[] = {{D3D_OK, "D3D_OK"},
               {D3DERR_NOTAVAILABLE, "D3DERR_NOTAVAILABLE"},
               {D3DERR_INVALIDCALL, "D3DERR_INVALIDCALL"},
               {D3DERR_DEVICELOST, "D3DERR_DEVICELOST"},
               {D3DERR_OUTOFVIDEOMEMORY, "D3DERR_OUTOFVIDEOMEMORY"},
               {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
               {MAKE_D3DHRESULT(2905), "D3DXERR_INVALIDDATA"},
               {static_cast<HRESULT>(0x80001234), "UNKNOWN"}};
  // A code outside the table gives the text UNKNOWN, not null, so the result can be printed
  // without a check.
  for (const Case& c : cases) EXPECT_STREQ(DXErrorName(c.Code), c.Name);
  // Pins the numeric value: 0x88760000 + 2156 is 0x8876086C, which as a signed 32-bit number is
  // -2005530516.
  EXPECT_EQ(D3DERR_INVALIDCALL, -2005530516);
}

using DeviceBasics = DeviceTest;

TEST_F(DeviceBasics, ClearColourReadsBackExactly) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  std::vector<DWORD> pixels = ReadAll(back);
  back->Release();
  EXPECT_EQ(pixels.front(), 0xFF336699u);
  // The middle of the frame, at index 240 * 640 + 320 = 153920; with the first and last pixel it
  // shows that the clear covered the whole surface.
  EXPECT_EQ(pixels[240 * kWidth + 320], 0xFF336699u);
  EXPECT_EQ(pixels.back(), 0xFF336699u);
}

TEST_F(DeviceBasics, PresentHeadlessKeepsTheFrameReadable) {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
  EXPECT_EQ(device_->BeginScene(), D3D_OK);
  // Scenes don't nest, and the refused call must not open a second one: a single EndScene closes
  // the scene and the next is refused.
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->EndScene(), D3D_OK);
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
  // Direct3D doesn't promise the back buffer's contents after Present under every swap effect;
  // tests that read a frame afterwards need them kept.
  EXPECT_EQ(ReadPixel(10, 10), 0xFF00FF00u);
}

TEST_F(DeviceBasics, BackBufferAndDepthSurfaceDescribeThePresentParameters) {
  IDirect3DSurface9* back = nullptr;
  IDirect3DSurface9* depth = nullptr;
  ASSERT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  ASSERT_EQ(device_->GetDepthStencilSurface(&depth), D3D_OK);
  D3DSURFACE_DESC desc;
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, kWidth);
  EXPECT_EQ(desc.Height, kHeight);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_TRUE(desc.Usage & D3DUSAGE_RENDERTARGET);
  depth->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_D24S8);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_DEPTHSTENCIL));
  // Index 1 is past a chain of one. The refused call must leave the pointer as it was, because the
  // next line releases the surface through it.
  EXPECT_EQ(device_->GetBackBuffer(1, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3DERR_INVALIDCALL);
  back->Release();
  depth->Release();
}

// The back buffer and the automatic depth surface count their own references from 0, as Direct3D's swap chain
// surfaces do: the first reference handed out holds the device, and releasing it gives 0.
TEST_F(DeviceBasics, SwapChainSurfacesCountTheirOwnReferences) {
  // AddRef returns the new count, so one less is the count before; the Release below restores it.
  // The same pair serves as a probe in the loop.
  const ULONG deviceRefs = device_->AddRef() - 1;
  device_->Release();
  struct Case {
    const char* What;
    HRESULT (*Get)(IDirect3DDevice9* device, IDirect3DSurface9** surface);
  } cases[] = {
      {"GetBackBuffer",
       [](IDirect3DDevice9* d, IDirect3DSurface9** s) { return d->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, s); }},
      {"GetRenderTarget", [](IDirect3DDevice9* d, IDirect3DSurface9** s) { return d->GetRenderTarget(0, s); }},
      {"GetDepthStencilSurface",
       [](IDirect3DDevice9* d, IDirect3DSurface9** s) { return d->GetDepthStencilSurface(s); }},
  };
  for (const Case& c : cases) {
    IDirect3DSurface9 *first = nullptr, *second = nullptr;
    ASSERT_EQ(c.Get(device_, &first), D3D_OK) << c.What;
    ASSERT_EQ(c.Get(device_, &second), D3D_OK) << c.What;
    // One object behind both pointers means one shared count, which the releases below take from 2
    // to 1 to 0.
    EXPECT_EQ(first, second) << c.What;
    // With deviceRefs at 1, the surface's hold makes 2 and this AddRef 3. A hold for each
    // reference handed out would give 4.
    EXPECT_EQ(device_->AddRef(), deviceRefs + 2) << c.What << ": the surface holds the device once";
    device_->Release();
    EXPECT_EQ(second->Release(), 1u) << c.What;
    EXPECT_EQ(first->Release(), 0u) << c.What;
    // Now only the probe's own reference is added, so 1 becomes 2. Reaching 0 ends the surface's
    // hold on the device but doesn't destroy the surface.
    EXPECT_EQ(device_->AddRef(), deviceRefs + 1) << c.What << ": released, it holds the device no longer";
    device_->Release();
  }
  // Still the device's: it draws into its back buffer as before.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  EXPECT_EQ(ReadPixel(1, 1), 0xFF123456u);
}

// BackBufferCount above 1 makes a chain: every back buffer below the count can be had, each its own surface.
TEST(DeviceChainTest, EveryBackBufferOfTheChainCanBeHad) {
  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  D3DPRESENT_PARAMETERS pp = D3D9HeadlessParameters(16, 16);
  // Three buffers have indices 0 to 2, so index 3 below is the first one refused.
  pp.BackBufferCount = 3;
  IDirect3DDevice9* device = nullptr;
  ASSERT_EQ(d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, 0, &pp, &device), D3D_OK);
  IDirect3DSurface9* buffers[3] = {};
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_EQ(device->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &buffers[i]), D3D_OK) << i;
    D3DSURFACE_DESC desc;
    buffers[i]->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_TRUE(desc.Usage & D3DUSAGE_RENDERTARGET);
  }
  EXPECT_NE(buffers[0], buffers[1]);
  EXPECT_NE(buffers[1], buffers[2]);
  IDirect3DSurface9* beyond = nullptr;
  EXPECT_EQ(device->GetBackBuffer(0, 3, D3DBACKBUFFER_TYPE_MONO, &beyond), D3DERR_INVALIDCALL);
  IDirect3DSurface9* target = nullptr;
  device->GetRenderTarget(0, &target);
  EXPECT_EQ(target, buffers[0]) << "draws go to the first";
  // This is a second reference to buffers[0]; without the release its count would end at 1 in the
  // loop below.
  target->Release();
  for (IDirect3DSurface9* buffer : buffers) EXPECT_EQ(buffer->Release(), 0u);
  // Has to come after the buffers are released, since each one handed out holds the device.
  EXPECT_EQ(device->Release(), 0u);
  d3d->Release();
}

TEST_F(DeviceBasics, ViewportStartsAtTheBackBufferSize) {
  D3DVIEWPORT9 vp;
  // Nothing has set a viewport yet, so these are the values CreateDevice left.
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.X, 0u);
  EXPECT_EQ(vp.Width, kWidth);
  EXPECT_EQ(vp.Height, kHeight);
  EXPECT_EQ(vp.MaxZ, 1.0f);
}

TEST_F(DeviceBasics, ObjectsKeepTheDeviceAliveUntilReleased) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  IDirect3DSurface9* level = nullptr;
  // The shared count goes from 1 to 2 here; the AddRef and two releases that follow take it to 3,
  // 2 and back to 1.
  texture->GetSurfaceLevel(0, &level);
  // A level shares its texture's count.
  EXPECT_EQ(level->AddRef(), 3u);
  EXPECT_EQ(level->Release(), 2u);
  level->Release();
  device_->SetTexture(0, texture);
  // Binding is invisible to the application's count, and releasing a bound texture keeps it usable.
  EXPECT_EQ(texture->AddRef(), 2u);
  texture->Release();
  // The application's count is 0, but the binding still keeps the object alive, so GetTexture can
  // hand it out again with a new reference.
  EXPECT_EQ(texture->Release(), 0u);
  IDirect3DBaseTexture9* bound = nullptr;
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, texture);
  bound->Release();
  // Unbinding drops the last hold on the texture, which in turn frees its hold on the device. The
  // count of 2 below, one of them the probe's, depends on this.
  device_->SetTexture(0, nullptr);
  // The device itself: one reference of the test.
  EXPECT_EQ(device_->AddRef(), 2u);
  device_->Release();
}

// Refused calls must not leave objects behind: a leaked one would hold the device, and TearDown
// expects its count to reach 0.
TEST_F(DeviceBasics, BadCallsReturnInvalidCall) {
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture(0, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr, nullptr),
            D3DERR_INVALIDCALL);
  // Render targets are allowed only in the default pool, so the managed pool is what makes this
  // call fail.
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                   nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, static_cast<D3DFORMAT>(12345), D3DPOOL_MANAGED, &texture, nullptr),
            D3DERR_INVALIDCALL);
  // Stages run from 0 to 7 and samplers from 0 to 15, so 8 here and 16 below are the first values
  // out of range.
  EXPECT_EQ(device_->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_ADD), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_MINFILTER, D3DTEXF_POINT), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderState(static_cast<D3DRENDERSTATETYPE>(5000), 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTexture(100, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetViewport(nullptr), D3DERR_INVALIDCALL);
  // Target 0 can't be unset; only another surface can replace it.
  EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "no vertex format set";
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, nullptr, 16), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->CreateVertexShader(nullptr, nullptr), D3DERR_INVALIDCALL);
  // No state block is being recorded, and there is no place to store one.
  EXPECT_EQ(device_->EndStateBlock(nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderState(D3DRS_ZENABLE, nullptr), D3DERR_INVALIDCALL);
}
