// Sampler address modes and filters, and fog.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Draws quads through a Direct3D 9 device and compares pixels read back with colours worked out by
// hand, for texture addressing, mip choice and fog. Each fixture adds its own render states to the
// base set-up, and a test then sets the one or two states it is about, draws and reads back. Depth
// testing is off, so a later draw overwrites an earlier one whatever its z. Expected fog colours
// blend the quad's colour with green by the fog factor, where 1 means no fog.
class Samplers : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Stage 0 would otherwise modulate the texel with the vertex colour, and the address mode quad
    // has a diffuse of 0, which would turn every pixel black.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
};

constexpr DWORD kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

DWORD Letter(char c) { return c == 'R' ? kRed : c == 'G' ? kGreen : kBlue; }

} // namespace

TEST_F(Samplers, AddressModesOutsideZeroToOne) {
  // A 2-texel texture drawn over 12 pixels with u from -1 to 2.
  struct Case {
    const char* Name;
    DWORD Mode;
    // Four pixels span one unit of u, so a texel is two pixels wide. Pixel 0 samples u = -0.875:
    // WRAP takes it to 0.125, red, and MIRROR to 0.875, green. MIRRORONCE differs from MIRROR only
    // past u = 1, where it clamps: pixel 10 is green, not red.
    const char* Expected;
  } cases[] = {{"WRAP", D3DTADDRESS_WRAP, "RRGGRRGGRRGG"},
               {"MIRROR", D3DTADDRESS_MIRROR, "GGRRRRGGGGRR"},
               {"CLAMP", D3DTADDRESS_CLAMP, "RRRRRRGGGGGG"},
               {"BORDER", D3DTADDRESS_BORDER, "BBBBRRGGBBBB"},
               {"MIRRORONCE", D3DTADDRESS_MIRRORONCE, "GGRRRRGGGGGG"}};
  device_->SetTexture(0, MakeTexture(2, 1, {kRed, kGreen}));
  device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, kBlue);
  IDirect3DSurface9* target = MakeTarget(12, 1);
  device_->SetRenderTarget(0, target);
  // Pixel centres lie on whole coordinates in Direct3D 9, so the half-pixel shift makes the quad
  // cover pixels 0 to 11 exactly. Samples then fall at -0.875, -0.625 and so on, never on a texel
  // edge, where rounding could pick either colour.
  ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, -1, 0.5f, 0, 0},
                          {11.5f, -0.5f, 0, 1, 0, 0, 2, 0.5f, 0, 0},
                          {-0.5f, 0.5f, 0, 1, 0, 0, -1, 0.5f, 0, 0},
                          {11.5f, 0.5f, 0, 1, 0, 0, 2, 0.5f, 0, 0}};
  device_->SetFVF(kScreenFVF);
  for (const Case& c : cases) {
    device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.Mode);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
    std::vector<DWORD> pixels = ReadAll(target);
    for (int x = 0; x < 12; ++x) EXPECT_EQ(pixels[x], Letter(c.Expected[x])) << c.Name << " pixel " << x;
  }
}

TEST_F(Samplers, MipFilterAndMaxMipLevelChooseTheLevel) {
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(2, 2, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 2u);
  const DWORD levelColor[2] = {kRed, kGreen};
  for (UINT level = 0; level < 2; ++level) {
    D3DLOCKED_RECT locked;
    texture->LockRect(level, &locked, nullptr, 0);
    UINT size = 2 >> level;
    for (UINT y = 0; y < size; ++y) {
      for (UINT x = 0; x < size; ++x) {
        // Pitch counts bytes and may exceed the row's width, so the row offset is added before the
        // cast to DWORD.
        reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = levelColor[level];
      }
    }
    texture->UnlockRect(level);
  }
  device_->SetTexture(0, texture);
  IDirect3DSurface9* target = MakeTarget(1, 1);
  device_->SetRenderTarget(0, target);
  // Two texels per pixel in each direction give a level of detail of log2(2) = 1, so point mip
  // filtering picks the green level even with MAXMIPLEVEL 0.
  struct Case {
    DWORD Mip, MaxLevel, Expected;
  } cases[] = {{D3DTEXF_NONE, 0, kRed}, {D3DTEXF_POINT, 0, kGreen}, {D3DTEXF_POINT, 1, kGreen},
               {D3DTEXF_NONE, 1, kRed}}; // without mip filtering MAXMIPLEVEL changes nothing: level 0
  for (const Case& c : cases) {
    device_->SetSamplerState(0, D3DSAMP_MIPFILTER, c.Mip);
    device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.MaxLevel);
    DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF); // 2 x 2 texels on one pixel
    EXPECT_EQ(ReadAll(target)[0], c.Expected) << "mip filter " << c.Mip << " max level " << c.MaxLevel;
  }
  // The device holds its own reference to a bound texture, so it is unbound before the test gives
  // up the one CreateTexture returned.
  device_->SetTexture(0, nullptr);
  texture->Release();
}

namespace {

class Fog : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // The vertex fog test draws at z = -0.5, outside the 0 to 1 clip range, and needs those
    // triangles to be rasterized.
    device_->SetRenderState(D3DRS_CLIPPING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
    device_->SetRenderState(D3DRS_FOGCOLOR, 0x0000FF00);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  }
  // These states are floats passed through a DWORD parameter, so the bit pattern must be sent:
  // 1.0f goes as 0x3F800000, not as 1.
  void Range(float start, float end) {
    device_->SetRenderState(D3DRS_FOGSTART, FloatBits(start));
    device_->SetRenderState(D3DRS_FOGEND, FloatBits(end));
  }
  // With identity transforms z is both eye depth and device depth, and the quad fills the target.
  // Under the perspective matrix used below, z = 5 shrinks it to the middle fifth, which still
  // covers the pixel read.
  DWORD DrawAt(float z, D3DCOLOR color) {
    ColorVertex quad[4] = {{-1, 1, z, color}, {1, 1, z, color}, {-1, -1, z, color}, {1, -1, z, color}};
    device_->SetFVF(kColorFVF);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
    return ReadPixel(320, 240);
  }
};

} // namespace

TEST_F(Fog, VertexFogUsesTheAbsoluteEyeDepth) {
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  Range(0.0f, 1.0f);
  // Depth 0.5 in the range 0 to 1 gives a factor of 0.5, half red and half green.
  EXPECT_TRUE(ColorNear(DrawAt(-0.5f, 0xFFFF0000), 0x808000, 2));
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_EXP);
  // At the default density of 1 the factor is e^-0.5 = 0.607: red 155 (0x9B), green 100 (0x64).
  EXPECT_TRUE(ColorNear(DrawAt(-0.5f, 0xFFFF0000), 0x9B6400, 2));
}

TEST_F(Fog, ReversedRangeFollowsTheFormula) {
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  Range(0.8f, 0.2f);
  // The factor is (end - z) / (end - start), clamped to 0..1. For z = 0.4 that is -0.2 / -0.6 =
  // 1/3, so blue 0x55 and green 0xAA; 0.1 clamps to full fog and 0.9 to none.
  struct Case {
    float Z;
    DWORD Expected;
  } cases[] = {{0.1f, 0x00FF00}, {0.4f, 0x00AA55}, {0.7f, 0x002BD4}, {0.9f, 0x0000FF}};
  for (const Case& c : cases) EXPECT_TRUE(ColorNear(DrawAt(c.Z, 0xFF0000FF), c.Expected, 2)) << "z " << c.Z;
}

TEST_F(Fog, FactorSources) {
  // Pre-transformed vertices take the fog factor from the specular alpha, even with a vertex fog mode.
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
  Range(0.0f, 1.0f);
  // The second argument is the specular colour: alpha 0xFF is factor 1 and leaves yellow, alpha 0
  // is factor 0 and leaves the fog colour.
  DrawFullQuad(0xFFFFFF00, 0xFF000000);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0xFFFF00u);
  DrawFullQuad(0xFFFFFF00, 0x00000000);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x00FF00u);
  // Equal start and end fog everything.
  Range(512.0f, 512.0f);
  EXPECT_EQ(DrawAt(0.1f, 0xFFFF0000) & 0xFFFFFF, 0x00FF00u);
  // Table fog with a projection that keeps w at 1 uses post-projection z.
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  Range(0.0f, 1.0f);
  EXPECT_TRUE(ColorNear(DrawAt(0.1f, 0xFFFF0000), 0xE51900, 2));
}

// Per-pixel fog with FOGSTART equal to FOGEND leaves what is nearer than the start clear and fogs the rest.
TEST_F(Fog, TableFogWithEqualStartAndEndClearsWhatIsNearer) {
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  // The linear formula would divide by zero here, so depths on both sides of 0.5 pin down the
  // special case, which differs from vertex fog's.
  Range(0.5f, 0.5f);
  EXPECT_EQ(DrawAt(0.3f, 0xFFFF0000) & 0xFFFFFF, 0xFF0000u) << "nearer than the start";
  EXPECT_EQ(DrawAt(0.7f, 0xFFFF0000) & 0xFFFFFF, 0x00FF00u) << "beyond it";
}

// Pre-transformed vertices under a perspective projection take their table fog depth from 1/RHW.
TEST_F(Fog, PreTransformedTableFogUnderAPerspectiveProjectionUsesOneOverRhw) {
  D3DMATRIX perspective{};
  perspective._11 = perspective._22 = 1.0f;
  perspective._33 = 1.0f;
  perspective._34 = 1.0f;
  perspective._43 = -1.0f;
  // The vertices are already in screen space, so the matrix does not move them; it matters only
  // for the choice of fog depth.
  device_->SetTransform(D3DTS_PROJECTION, &perspective);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  Range(0.0f, 10.0f);
  const float rhw = 1.0f / 5.0f; // eye depth 5: halfway through the fog
  // Depth 5 of 10 gives factor 0.5. Using z = 0.5 instead would give 0.95, almost pure red, so the
  // two sources cannot be confused.
  ScreenVertex quad[4] = {{-0.5f, -0.5f, 0.5f, rhw, 0xFFFF0000, 0, 0, 0, 0, 0},
                          {639.5f, -0.5f, 0.5f, rhw, 0xFFFF0000, 0, 0, 0, 0, 0},
                          {-0.5f, 479.5f, 0.5f, rhw, 0xFFFF0000, 0, 0, 0, 0, 0},
                          {639.5f, 479.5f, 0.5f, rhw, 0xFFFF0000, 0, 0, 0, 0, 0}};
  device_->SetFVF(kScreenFVF);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_TRUE(ColorNear(ReadPixel(320, 240), 0x808000, 2));
}

// A four-component position goes through the fixed-function transform with w = 1: the w given changes nothing.
TEST_F(Fog, XyzwPositionsAreTransformedWithWOne) {
  device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
  struct Vertex {
    float x, y, z, w;
    D3DCOLOR color;
  };
  const Vertex quad[4] = {{0, 1, 0.5f, 4, 0xFFFF0000}, {1, 1, 0.5f, 4, 0xFFFF0000}, {0, 0, 0.5f, 4, 0xFFFF0000},
                          {1, 0, 0.5f, 4, 0xFFFF0000}};
  device_->SetFVF(D3DFVF_XYZW | D3DFVF_DIFFUSE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
  // Dividing by the given w of 4 would end the quad at x = 400, and this pixel would keep the
  // clear colour.
  EXPECT_EQ(ReadPixel(600, 20) & 0xFFFFFF, 0xFF0000u) << "the upper right quarter, not an eighth";
  EXPECT_EQ(ReadPixel(100, 20) & 0xFFFFFF, 0u);
}

// Table fog takes its depth from the projection: post-projection z under an orthographic one (the matrix's last
// column is 0, 0, 0, 1), w, the eye depth, under any other. Red quads in green fog, linear over the given range.
TEST_F(Fog, TableFogDepthIsZUnderAnOrthographicProjectionAndWOtherwise) {
  D3DMATRIX scaledOrtho{}, shiftedOrtho{}, perspective{};
  // Eye z 0.4 becomes 0.4 * 0.5 + 0.25 = 0.45, factor 0.55: red 0x8C, green 0x73. Unprojected z
  // would give 0.6 instead.
  scaledOrtho._11 = scaledOrtho._22 = scaledOrtho._44 = 1.0f;
  scaledOrtho._33 = 0.5f;
  scaledOrtho._43 = 0.25f;
  shiftedOrtho._11 = shiftedOrtho._22 = shiftedOrtho._33 = shiftedOrtho._44 = 1.0f;
  shiftedOrtho._43 = -0.5f;
  // _44 stays 0, so w equals eye z: at 5, z is 4 and z/w 0.8, which would give factor 0.92 rather
  // than 0.5.
  perspective._11 = perspective._22 = perspective._33 = perspective._34 = 1.0f;
  perspective._43 = -1.0f;
  struct Case {
    const char* Name;
    const D3DMATRIX* Projection;
    float EyeZ, End;
    DWORD Expected;
  } cases[] = {
      {"z 0.4 scaled to 0.45", &scaledOrtho, 0.4f, 1.0f, 0x8C7300},
      {"z 0.6 moved to 0.1", &shiftedOrtho, 0.6f, 1.0f, 0xE51900},
      {"perspective, w 5 of 10 (z/w would be 0.8)", &perspective, 5.0f, 10.0f, 0x808000},
  };
  device_->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
  for (const Case& c : cases) {
    device_->SetTransform(D3DTS_PROJECTION, c.Projection);
    Range(0.0f, c.End);
    EXPECT_TRUE(ColorNear(DrawAt(c.EyeZ, 0xFFFF0000), c.Expected, 2)) << c.Name;
  }
}
