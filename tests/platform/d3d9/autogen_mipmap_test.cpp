// The generated levels of D3DUSAGE_AUTOGENMIPMAP textures.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Looks at generated levels by sampling them in a draw. A 4 x 4 texture has levels of 4, 2 and 1
// texels a side, and after an even fill the last one must have the fill's colour.
class AutogenMipmap : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    DrawFlat();
  }

  // Fills level 0 through its surface, as loaders that work on surfaces do.
  static void FillLevelZero(IDirect3DTexture9* texture, D3DCOLOR color) {
    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    D3DSURFACE_DESC desc;
    level->GetDesc(&desc);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y) {
      // Pitch is in bytes and may exceed Width * 4, so each row is found through it. The DWORD
      // writes need a 32-bit format.
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < desc.Width; ++x) row[x] = color;
    }
    EXPECT_EQ(level->UnlockRect(), D3D_OK);
    // GetSurfaceLevel added a reference; keeping it would make the device's count check in
    // TearDown fail.
    level->Release();
  }

  // The colour of the 1 x 1 level of a 4 x 4 texture.
  DWORD SmallestLevel(IDirect3DTexture9* texture) {
    device_->SetTexture(0, texture);
    // Takes the texture's colour alone, so the quad's white diffuse has no part in the result.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // Level 2 is the largest the sampler may use, which for 4 x 4 is the single texel. It works
    // only with a mip filter set, hence D3DTEXF_POINT above.
    device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2);
    // Pixel centres lie on whole coordinates in Direct3D 9, so this quad covers exactly pixel (0,
    // 0).
    DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
    return ReadPixel(0, 0) & 0xFFFFFF;
  }
};

TEST_F(AutogenMipmap, LevelZeroWrittenThroughItsSurfaceRegeneratesTheOthers) {
  IDirect3DTexture9* texture = nullptr;
  // A default-pool texture can be locked only when it is dynamic.
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  FillLevelZero(texture, 0xFFFF0000);
  EXPECT_EQ(SmallestLevel(texture), 0xFF0000u);
  // The red levels have been built and sampled by now, so levels that weren't rebuilt would still
  // read red.
  FillLevelZero(texture, 0xFF0000FF);
  EXPECT_EQ(SmallestLevel(texture), 0x0000FFu) << "the generated levels follow the new level 0";
  texture->Release();
}

// A render-target texture's level 0 written on the GPU (a fill, a copy into it, a clear, a draw) regenerates
// the other levels before the next draw samples them, even while the texture stays bound.
TEST_F(AutogenMipmap, LevelZeroWrittenOnTheGpuRegeneratesTheOthersWhileBound) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
  // The fixture owns this surface and releases it in TearDown, so it isn't released below.
  IDirect3DSurface9* source = MakeTarget(4, 4);
  IDirect3DSurface9* back = nullptr;
  device_->GetRenderTarget(0, &back);
  struct Case {
    const char* What;
    D3DCOLOR Colour;
    void (*Write)(IDirect3DDevice9* device, IDirect3DSurface9* level, IDirect3DSurface9* source, D3DCOLOR colour);
  } cases[] = {
      {"ColorFill", 0xFF00FF00,
       [](IDirect3DDevice9* d, IDirect3DSurface9* l, IDirect3DSurface9*, D3DCOLOR c) { d->ColorFill(l, nullptr, c); }},
      {"StretchRect", 0xFF0000FF,
       [](IDirect3DDevice9* d, IDirect3DSurface9* l, IDirect3DSurface9* s, D3DCOLOR c) {
         d->ColorFill(s, nullptr, c);
         d->StretchRect(s, nullptr, l, nullptr, D3DTEXF_NONE);
       }},
      {"Clear", 0xFFFFFF00,
       [](IDirect3DDevice9* d, IDirect3DSurface9* l, IDirect3DSurface9*, D3DCOLOR c) {
         // Setting a target also resets the viewport to its size, so the clear reaches all of the
         // level.
         d->SetRenderTarget(0, l);
         d->Clear(0, nullptr, D3DCLEAR_TARGET, c, 1.0f, 0);
       }},
      {"a draw", 0xFFFF00FF,
       [](IDirect3DDevice9* d, IDirect3DSurface9* l, IDirect3DSurface9*, D3DCOLOR c) {
         d->SetRenderTarget(0, l);
         // The texture must not be sampled while its own level is the target.
         d->SetTexture(0, nullptr);
         const ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, c, 0, 0, 0, 0, 0}, {3.5f, -0.5f, 0, 1, c, 0, 0, 0, 0, 0},
                                       {-0.5f, 3.5f, 0, 1, c, 0, 0, 0, 0, 0}, {3.5f, 3.5f, 0, 1, c, 0, 0, 0, 0, 0}};
         d->SetFVF(kScreenFVF);
         d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
       }},
  };
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
  device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2);
  // Each case uses a new colour, so stale levels would show the one before.
  for (const Case& c : cases) {
    device_->SetTexture(0, texture);
    c.Write(device_, level, source, c.Colour);
    // The clear and the draw leave the level as the target; the check must draw into the back
    // buffer.
    device_->SetRenderTarget(0, back);
    device_->SetTexture(0, texture);
    DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
    EXPECT_EQ(ReadPixel(0, 0), c.Colour) << c.What;
  }
  device_->SetTexture(0, nullptr);
  back->Release();
  level->Release();
  texture->Release();
}

} // namespace
