// The generated levels of D3DUSAGE_AUTOGENMIPMAP textures.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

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
      // Pitch counts bytes and may exceed Width * 4, so the row address is computed on BYTE before
      // the cast.
      DWORD* row = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < desc.Width; ++x) row[x] = color;
    }
    EXPECT_EQ(level->UnlockRect(), D3D_OK);
    level->Release();
  }

  // The colour of the 1 x 1 level of a 4 x 4 texture.
  DWORD SmallestLevel(IDirect3DTexture9* texture) {
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_POINT);
    // Levels of a 4 x 4 texture are 4, 2 and 1 texels wide, so index 2 forbids sampling anything
    // larger than the 1 x 1 level.
    device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2);
    DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
    return ReadPixel(0, 0) & 0xFFFFFF;
  }
};

TEST_F(AutogenMipmap, LevelZeroWrittenThroughItsSurfaceRegeneratesTheOthers) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8,
                                   D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  FillLevelZero(texture, 0xFFFF0000);
  EXPECT_EQ(SmallestLevel(texture), 0xFF0000u);
  // The texture has already been sampled here, so levels generated just once would still show red.
  FillLevelZero(texture, 0xFF0000FF);
  EXPECT_EQ(SmallestLevel(texture), 0x0000FFu) << "the generated levels follow the new level 0";
  texture->Release();
}

} // namespace
