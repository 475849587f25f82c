// Blending, the alpha test and colour write masks.
#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

// Draws one full-viewport quad over a cleared target and compares the pixel with a value worked
// out from the blend equation, the alpha test or the write mask. The fixture makes stage 0 output
// the vertex colour and alpha unchanged, so the quad's D3DCOLOR is the blend source and the clear
// colour is the destination. Tests that depend on stored alpha switch to an A8R8G8B8 target, since
// the default back buffer is X8R8G8B8.
class Blending : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
  }
};

// Clear is the destination and Source the quad colour. Expected covers the three colour bytes, and
// Tolerance is the allowed difference per channel for rounding.
struct BlendCase {
  const char* Name;
  DWORD Src, Dest, Op;
  D3DCOLOR Clear, Source;
  DWORD Expected;
  int Tolerance;
};

} // namespace

TEST_F(Blending, FactorsAndOperations) {
  // In the first row the source alpha is 0x40, so green becomes 0xFF * 0x40 / 0xFF = 0x40 and red
  // keeps 0xFF - 0x40 = 0xBF. In the SRCALPHASAT row the factor is min(1, 1 - 0x40 / 0xFF), giving
  // 0xBF. The BOTH rows set a DESTBLEND that would give another colour if it were obeyed.
  const BlendCase cases[] = {
      {"SRCALPHA / INVSRCALPHA", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DBLENDOP_ADD, 0x80FF0000, 0x4000FF00,
       0xBF4000, 1},
      {"DESTALPHA / INVDESTALPHA", D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLENDOP_ADD, 0x80FF0000, 0xC00000FF,
       0x7F0080, 2},
      {"REVSUBTRACT is destination minus source", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_REVSUBTRACT, 0xFF808080,
       0xFF202020, 0x606060, 1},
      {"SUBTRACT is source minus destination, clamped", D3DBLEND_ONE, D3DBLEND_ONE, D3DBLENDOP_SUBTRACT, 0xFF808080,
       0xFF202020, 0x000000, 0},
      {"BOTHINVSRCALPHA overrides DESTBLEND", D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFFFF0000,
       0x4000FF00, 0x40BF00, 1},
      {"BOTHSRCALPHA overrides DESTBLEND", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ONE, D3DBLENDOP_ADD, 0xFFFF0000,
       0x4000FF00, 0xBF4000, 1},
      {"SRCCOLOR / ZERO", D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFFFFFFFF, 0xFF808080, 0x404040, 1},
      {"ZERO / DESTCOLOR", D3DBLEND_ZERO, D3DBLEND_DESTCOLOR, D3DBLENDOP_ADD, 0xFF808080, 0xFF000000, 0x404040, 1},
      {"INVDESTCOLOR / ZERO", D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF404040, 0xFFFFFFFF, 0xBFBFBF,
       1},
      {"BLENDFACTOR / ZERO", D3DBLEND_BLENDFACTOR, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0xFF000000, 0xFFFFFFFF, 0x404040, 1},
      {"ONE / INVBLENDFACTOR", D3DBLEND_ONE, D3DBLEND_INVBLENDFACTOR, D3DBLENDOP_ADD, 0xFF808080, 0xFF000000, 0x606060,
       1},
      {"MIN ignores factors", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MIN, 0xFF808080, 0xFF20A020, 0x208020, 0},
      {"MAX ignores factors", D3DBLEND_ZERO, D3DBLEND_ZERO, D3DBLENDOP_MAX, 0xFF808080, 0xFF20A020, 0x80A080, 0},
      {"SRCALPHASAT", D3DBLEND_SRCALPHASAT, D3DBLEND_ZERO, D3DBLENDOP_ADD, 0x40000000, 0xFFFFFFFF, 0xBFBFBF, 1},
  };
  // DESTALPHA and SRCALPHASAT need a destination that stores the alpha written by Clear.
  IDirect3DSurface9* target = MakeTarget(32, 32);
  device_->SetRenderTarget(0, target);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // 0x40 in each channel: the BLENDFACTOR row scales white to 0x40, and the INVBLENDFACTOR row
  // scales 0x80 by 0xBF / 0xFF to 0x60.
  device_->SetRenderState(D3DRS_BLENDFACTOR, 0xFF404040);
  for (const BlendCase& c : cases) {
    device_->SetRenderState(D3DRS_SRCBLEND, c.Src);
    device_->SetRenderState(D3DRS_DESTBLEND, c.Dest);
    device_->SetRenderState(D3DRS_BLENDOP, c.Op);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, c.Clear, 1.0f, 0);
    DrawFullQuad(c.Source);
    EXPECT_TRUE(ColorNear(ReadPixel(16, 16), c.Expected, c.Tolerance)) << c.Name;
  }
}

TEST_F(Blending, TargetsWithoutAlphaReadDestinationAlphaAsOne) {
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_DESTALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVDESTALPHA);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0);
  DrawFullQuad(0xC00000FF);
  // Alpha read as one makes the factors 1 and 0, leaving pure blue. Using the cleared 0x80 instead
  // would give about 0x7F0080.
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(Blending, DisabledBlendingReplacesTheTarget) {
  // ZERO and ONE would keep the grey clear colour if blending ran, so reading the quad's colour
  // proves that the factors are ignored.
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
  DrawFullQuad(0xFF102030);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x102030u);
}

TEST_F(Blending, SeparateAlphaBlendKeepsItsOwnFactors) {
  IDirect3DSurface9* target = MakeTarget(32, 32);
  device_->SetRenderTarget(0, target);
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
  device_->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x30000000, 1.0f, 0);
  DrawFullQuad(0xC0112233);
  // Colour takes the source (ONE, ZERO) and alpha keeps the destination (ZERO, ONE), hence 0x30
  // over 0x112233. The alpha byte is left unmasked because it is what tells the two factor pairs
  // apart.
  EXPECT_EQ(ReadPixel(16, 16), 0x30112233u);
}

TEST_F(Blending, AlphaTestComparesEightBitValuesExactly) {
  // The quad's alpha is 0x80 and stands on the left of the comparison: 0x80 LESS 0x90 passes. The
  // 0xFF70 rows compare with 0x70, so GREATER passes; clamping the reference to 0xFF would reverse
  // both.
  struct Case {
    DWORD Ref;
    DWORD Func;
    bool Passes;
  } cases[] = {
      {0x80, D3DCMP_NEVER, false},       {0x80, D3DCMP_LESS, false},     {0x80, D3DCMP_EQUAL, true},
      {0x80, D3DCMP_LESSEQUAL, true},    {0x80, D3DCMP_GREATER, false},  {0x80, D3DCMP_NOTEQUAL, false},
      {0x80, D3DCMP_GREATEREQUAL, true}, {0x80, D3DCMP_ALWAYS, true},    {0x90, D3DCMP_LESS, true},
      {0x90, D3DCMP_LESSEQUAL, true},    {0x90, D3DCMP_EQUAL, false},    {0x90, D3DCMP_GREATER, false},
      {0x90, D3DCMP_NOTEQUAL, true},     {0x90, D3DCMP_GREATEREQUAL, false}, {0xFF70, D3DCMP_GREATER, true},
      {0xFF70, D3DCMP_LESS, false},
  };
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  for (const Case& c : cases) {
    device_->SetRenderState(D3DRS_ALPHAREF, c.Ref);
    device_->SetRenderState(D3DRS_ALPHAFUNC, c.Func);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    DrawFullQuad(0x8000FF00);
    EXPECT_EQ((ReadPixel(320, 240) & 0xFFFFFF) == 0x00FF00, c.Passes) << "ref 0x" << std::hex << c.Ref << " func "
                                                                      << std::dec << c.Func;
  }
  // Reads the reference left by the last table row, so a row added at the end must keep 0xFF70 or
  // change this expectation.
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ALPHAREF, &value);
  EXPECT_EQ(value, 0xFF70u) << "the whole value is kept, only its low byte is compared";
}

TEST_F(Blending, ColorWriteMaskLimitsDrawsButNotClears) {
  // The mask is set before the clear on purpose: the clear must still write 0x123456 in full,
  // while the white quad then raises red alone from 0x12 to 0xFF.
  device_->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF123456, 1.0f, 0);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0x123456u);
  DrawFullQuad(0xFFFFFFFF);
  EXPECT_EQ(ReadPixel(320, 240) & 0xFFFFFF, 0xFF3456u);
}
