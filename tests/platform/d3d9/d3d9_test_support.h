#pragma once
// A headless device and the helpers the pixel tests share: draw a quad, read a pixel back.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3d9/d3d_values.h"

// Vertex of a pre-transformed quad: D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR diffuse, specular;
  float u0, v0, u1, v1;
};
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2;

// Vertex of a transformed quad: D3DFVF_XYZ | D3DFVF_DIFFUSE.
struct ColorVertex {
  float x, y, z;
  D3DCOLOR diffuse;
};
constexpr DWORD kColorFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

class DeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 640, kHeight = 480;

  void SetUp() override { CreateDevice(kWidth, kHeight); }
  void TearDown() override {
    ReleaseOwned();
    Release();
  }

  void CreateDevice(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    d3d_ = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(d3d_, nullptr);
    D3DPRESENT_PARAMETERS pp = D3D9HeadlessParameters(width, height, format);
    HRESULT hr = d3d_->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                    &pp, &device_);
    ASSERT_EQ(hr, D3D_OK) << DXErrorName(hr);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  }

  // Depth test and culling off, the target cleared to black: every draw lands as given.
  void DrawFlat() {
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  }

  void Release() {
    if (device_) {
      EXPECT_EQ(device_->Release(), 0u) << "every object of the test is released";
    }
    device_ = nullptr;
    if (d3d_) d3d_->Release();
    d3d_ = nullptr;
  }

  // A render target texture's level 0 (released with the test's other objects).
  IDirect3DSurface9* MakeTarget(UINT width, UINT height, D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    texture->Release();
    owned_.push_back(surface);
    return surface;
  }

  // A texture filled from ARGB values, row by row.
  IDirect3DTexture9* MakeTexture(UINT width, UINT height, const std::vector<D3DCOLOR>& pixels,
                                 D3DFORMAT format = D3DFMT_A8R8G8B8) {
    IDirect3DTexture9* texture = nullptr;
    EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y) {
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, &pixels[y * width], width * 4);
    }
    texture->UnlockRect(0);
    ownedTextures_.push_back(texture);
    return texture;
  }

  // All pixels of a render target surface (ARGB words, rows top first).
  std::vector<DWORD> ReadAll(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr),
              D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked;
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::vector<DWORD> pixels(desc.Width * desc.Height);
    for (UINT y = 0; y < desc.Height; ++y) {
      std::memcpy(&pixels[y * desc.Width], static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, desc.Width * 4);
    }
    copy->UnlockRect();
    copy->Release();
    return pixels;
  }

  // One pixel of the current render target.
  DWORD ReadPixel(UINT x, UINT y) {
    IDirect3DSurface9* target = nullptr;
    device_->GetRenderTarget(0, &target);
    D3DSURFACE_DESC desc;
    target->GetDesc(&desc);
    DWORD pixel = ReadAll(target)[y * desc.Width + x];
    target->Release();
    return pixel;
  }

  // A pre-transformed quad over (x0, y0)..(x1, y1), texture coordinates 0..1 in both sets.
  void DrawScreenQuad(float x0, float y0, float x1, float y1, D3DCOLOR diffuse, D3DCOLOR specular = 0,
                      float z = 0.0f) {
    ScreenVertex quad[4] = {{x0, y0, z, 1, diffuse, specular, 0, 0, 0, 0},
                            {x1, y0, z, 1, diffuse, specular, 1, 0, 1, 0},
                            {x0, y1, z, 1, diffuse, specular, 0, 1, 0, 1},
                            {x1, y1, z, 1, diffuse, specular, 1, 1, 1, 1}};
    device_->SetFVF(kScreenFVF);
    EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  }

  // The whole current viewport covered, as the pixel cases expect.
  void DrawFullQuad(D3DCOLOR diffuse, D3DCOLOR specular = 0) {
    D3DVIEWPORT9 vp;
    device_->GetViewport(&vp);
    DrawScreenQuad(-0.5f, -0.5f, vp.Width - 0.5f, vp.Height - 0.5f, diffuse, specular);
  }

  void ReleaseOwned() {
    for (IDirect3DSurface9* s : owned_) s->Release();
    for (IDirect3DTexture9* t : ownedTextures_) t->Release();
    owned_.clear();
    ownedTextures_.clear();
  }

  IDirect3D9* d3d_ = nullptr;
  IDirect3DDevice9* device_ = nullptr;
  std::vector<IDirect3DSurface9*> owned_;
  std::vector<IDirect3DTexture9*> ownedTextures_;
};

// Channel-wise comparison of the colour bytes (alpha too when withAlpha), within a tolerance.
inline ::testing::AssertionResult ColorNear(DWORD actual, DWORD expected, int tolerance, bool withAlpha = false) {
  int channels = withAlpha ? 4 : 3;
  for (int c = 0; c < channels; ++c) {
    int a = static_cast<int>((actual >> (8 * c)) & 0xFF), e = static_cast<int>((expected >> (8 * c)) & 0xFF);
    if (std::abs(a - e) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof(text), "0x%08X is not 0x%08X (±%d)", actual, expected, tolerance);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}
