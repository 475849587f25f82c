// The fixed-function texture stage cascade: every operation, argument modifiers, per-stage saturation, TEMP,
// untextured stages.
#include <functional>

#include "tests/platform/d3d9/d3d9_test_support.h"

namespace {

class TextureStages : public DeviceTest {
 protected:
  // The base SetUp must run first, because the lines after it already use device_. With the depth
  // test off, repeated quads at the same z all reach the target, and the black clear gives each
  // test a known background.
  void SetUp() override {
    DeviceTest::SetUp();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  }
  // The point lies well inside the quads the tests below build by hand, which span 640 by 480
  // pixels, so no edge affects the result.
  DWORD CentrePixel() { return ReadPixel(320, 240); }
};

// One op of stage 0 over the arguments DIFFUSE (ARG0), TEXTURE (ARG1), TFACTOR (ARG2), with the texel
// 0x9900FF00, the vertex colour 0x55FF0000 and the texture factor 0xDD333333.
struct OpCase {
  // Printed when an expectation fails, since all the ops share one loop and one EXPECT line.
  const char* Name;
  DWORD Op;
  DWORD Expected; // RGB
  int Tolerance;
};

} // namespace

TEST_F(TextureStages, EveryColorOpOverDiffuseTextureAndFactor) {
  // Worked in fractions: ARG1 is (0, 1, 0) with alpha 0.6, ARG2 is 0.2 in each channel with alpha
  // 0.867, ARG0 is (1, 0, 0) with alpha 1/3. ADDSIGNED green is 1 + 0.2 - 0.5 = 0.7, or 0xB2, and
  // its red, 0.2 - 0.5, clamps to 0. BLENDTEXTUREALPHA green is 0.6 + 0.2 * 0.4 = 0.68, or 0xAD.
  // DOTPRODUCT3 is 4 * (-0.5 + 0.5 - 0.5) * -0.3 = 0.6, or 0x99, in every channel.
  const OpCase cases[] = {
      {"SELECTARG1", D3DTOP_SELECTARG1, 0x00FF00, 1},
      {"SELECTARG2", D3DTOP_SELECTARG2, 0x333333, 1},
      {"MODULATE", D3DTOP_MODULATE, 0x003300, 1},
      {"MODULATE2X", D3DTOP_MODULATE2X, 0x006600, 1},
      {"MODULATE4X", D3DTOP_MODULATE4X, 0x00CC00, 1},
      {"ADD", D3DTOP_ADD, 0x33FF33, 1},
      {"ADDSIGNED", D3DTOP_ADDSIGNED, 0x00B200, 2},
      {"ADDSIGNED2X", D3DTOP_ADDSIGNED2X, 0x00FF00, 1},
      {"SUBTRACT", D3DTOP_SUBTRACT, 0x00CC00, 1},
      {"ADDSMOOTH", D3DTOP_ADDSMOOTH, 0x33FF33, 1},
      {"BLENDDIFFUSEALPHA", D3DTOP_BLENDDIFFUSEALPHA, 0x227722, 1},
      {"BLENDTEXTUREALPHA", D3DTOP_BLENDTEXTUREALPHA, 0x14AD14, 1},
      {"BLENDFACTORALPHA", D3DTOP_BLENDFACTORALPHA, 0x07E407, 1},
      {"BLENDTEXTUREALPHAPM", D3DTOP_BLENDTEXTUREALPHAPM, 0x14FF14, 1},
      {"BLENDCURRENTALPHA (stage 0 current is diffuse)", D3DTOP_BLENDCURRENTALPHA, 0x227722, 1},
      {"PREMODULATE", D3DTOP_PREMODULATE, 0x00FF00, 1},
      {"MODULATEALPHA_ADDCOLOR", D3DTOP_MODULATEALPHA_ADDCOLOR, 0x1FFF1F, 1},
      {"MODULATECOLOR_ADDALPHA", D3DTOP_MODULATECOLOR_ADDALPHA, 0x99CC99, 1},
      {"MODULATEINVALPHA_ADDCOLOR", D3DTOP_MODULATEINVALPHA_ADDCOLOR, 0x14FF14, 1},
      {"MODULATEINVCOLOR_ADDALPHA", D3DTOP_MODULATEINVCOLOR_ADDALPHA, 0xCC99CC, 1},
      {"DOTPRODUCT3", D3DTOP_DOTPRODUCT3, 0x999999, 1},
      {"MULTIPLYADD (ARG0 + ARG1 * ARG2)", D3DTOP_MULTIPLYADD, 0xFF3300, 1},
      {"LERP (ARG0 * ARG1 + (1 - ARG0) * ARG2)", D3DTOP_LERP, 0x003333, 1},
  };
  // The texel, vertex and factor alphas all differ, so a blend op that takes its weight from the
  // wrong source gives a different colour: green is 0x77 with the diffuse alpha, 0xAD with the
  // texture alpha and 0xE4 with the factor alpha.
  device_->SetTexture(0, MakeTexture(1, 1, {0x9900FF00}));
  device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xDD333333);
  // ARG0 is read only by the three-argument ops, MULTIPLYADD and LERP; the two-argument rows see
  // the vertex colour only where the op uses its alpha.
  device_->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_DIFFUSE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  for (const OpCase& c : cases) {
    // Only the op changes between draws; the arguments, texture and factor set above stay in force
    // for the whole loop.
    device_->SetTextureStageState(0, D3DTSS_COLOROP, c.Op);
    DrawFullQuad(0x55FF0000);
    EXPECT_TRUE(ColorNear(CentrePixel(), c.Expected, c.Tolerance)) << c.Name;
  }
}

// Each program keeps the texture factor it was last given; switching between two that read it, with the factor
// changing while the other is in use, must still draw each with the current factor.
TEST_F(TextureStages, TheTextureFactorFollowsTheDeviceAcrossProgramSwitches) {
  // A white texel makes MODULATE return the factor itself, just as SELECTARG2 does, so both ops
  // expect the plain factor and the comparison can be exact.
  device_->SetTexture(0, MakeTexture(1, 1, {0xFFFFFFFF}));
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
  // The order of the rows matters. Row 2 changes the factor to green while SELECTARG2 is in use;
  // row 3 returns to MODULATE without a new value, so a program still holding its own last factor
  // would draw 0x204060. Row 6 changes the factor without switching the op, and row 7 switches the
  // op without changing the factor.
  const struct {
    DWORD Op;
    D3DCOLOR Factor;
    DWORD Expected; // RGB over a white texel
  } draws[] = {
      {D3DTOP_MODULATE, 0xFF204060, 0x204060},   {D3DTOP_SELECTARG2, 0xFF00FF00, 0x00FF00},
      {D3DTOP_MODULATE, 0xFF00FF00, 0x00FF00},   {D3DTOP_SELECTARG2, 0xFF123456, 0x123456},
      {D3DTOP_MODULATE, 0xFF123456, 0x123456},   {D3DTOP_MODULATE, 0xFF654321, 0x654321},
      {D3DTOP_SELECTARG2, 0xFF654321, 0x654321},
  };
  for (const auto& draw : draws) {
    device_->SetTextureStageState(0, D3DTSS_COLOROP, draw.Op);
    device_->SetRenderState(D3DRS_TEXTUREFACTOR, draw.Factor);
    DrawFullQuad(0xFFFFFFFF);
    EXPECT_EQ(CentrePixel() & 0xFFFFFF, draw.Expected) << std::hex << draw.Op << " " << draw.Factor;
  }
}

// Cases with their own stage set-up, on an A8R8G8B8 target so that alpha can be checked too.
struct CascadeCase {
  const char* Name;
  // Runs on top of the state the test starts with, so it sets only what differs from it; the
  // states it touches are put back after the draw.
  std::function<void(IDirect3DDevice9*)> Setup;
  D3DCOLOR Diffuse;
  DWORD Expected;
  int Tolerance;
  // When false, only RGB is meant to count, and the top byte of Expected is left at 0.
  bool CheckAlpha;
};

TEST_F(TextureStages, CascadeRules) {
  // Sets both halves of one stage. RESULTARG, CONSTANT and ARG0 are not touched, so a case that
  // needs them sets them itself. A 0 passed for an argument is D3DTA_DIFFUSE, harmless where the
  // op does not read it. The cases capture this lambda by reference, so it must outlive the array.
  auto stage = [](IDirect3DDevice9* d, DWORD s, DWORD colorOp, DWORD arg1, DWORD arg2, DWORD alphaOp,
                  DWORD alphaArg1, DWORD alphaArg2) {
    d->SetTextureStageState(s, D3DTSS_COLOROP, colorOp);
    d->SetTextureStageState(s, D3DTSS_COLORARG1, arg1);
    d->SetTextureStageState(s, D3DTSS_COLORARG2, arg2);
    d->SetTextureStageState(s, D3DTSS_ALPHAOP, alphaOp);
    d->SetTextureStageState(s, D3DTSS_ALPHAARG1, alphaArg1);
    d->SetTextureStageState(s, D3DTSS_ALPHAARG2, alphaArg2);
  };
  const CascadeCase cases[] = {
      {"COMPLEMENT on colour and alpha",
       [&](IDirect3DDevice9* d) {
         // Each channel becomes 0xFF minus itself: 0x20 to 0xDF, 0x40 to 0xBF, 0x80 to 0x7F, and
         // alpha 0xFF to 0x00.
         stage(d, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 0, D3DTOP_SELECTARG1,
               D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 0);
       },
       0xFF204080, 0x00DFBF7F, 1, true},
      {"ALPHAREPLICATE",
       [&](IDirect3DDevice9* d) {
         // The diffuse alpha 0x80 is copied to red, green and blue before the op reads the
         // argument, hiding the colour FF00FF.
         stage(d, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_ALPHAREPLICATE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0);
       },
       0x80FF00FF, 0x808080, 1, false},
      {"each stage saturates: white + white, then minus 0x80",
       [&](IDirect3DDevice9* d) {
         // Stage 0 makes 1 + 1, which must clamp to 1 before stage 1 subtracts about 0.5. Carried
         // over unclamped, 2 - 0.5 would end as white instead of mid grey.
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80808080);
         stage(d, 0, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0);
         stage(d, 1, D3DTOP_SUBTRACT, D3DTA_CURRENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_CURRENT, 0);
       },
       0xFFFFFFFF, 0x808080, 1, false},
      {"each stage saturates: 0 minus 0x80, then plus white",
       [&](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80808080);
         // The complement of white is 0, so this stage computes 0 - 0.5 and must clamp to 0.
         // Without that, adding white in stage 1 would give about 0.5 instead of 0xFFFFFF.
         stage(d, 0, D3DTOP_SUBTRACT, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, D3DTA_TFACTOR, D3DTOP_SELECTARG1,
               D3DTA_DIFFUSE, 0);
         stage(d, 1, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_CURRENT, 0);
       },
       0xFFFFFFFF, 0xFFFFFF, 0, false},
      {"TEMP keeps CURRENT and is read by a later stage",
       [&](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0x0000FF00);
         stage(d, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0);
         stage(d, 1, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0);
         // Stage 1 puts the green factor in TEMP, so CURRENT still holds the red from stage 0 when
         // stage 2 adds the two to get yellow. Had stage 1 written CURRENT, the red would be lost.
         d->SetTextureStageState(1, D3DTSS_RESULTARG, D3DTA_TEMP);
         stage(d, 2, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TEMP, D3DTOP_SELECTARG1, D3DTA_CURRENT, 0);
       },
       0x00FF0000, 0xFFFF00, 0, false},
      {"default stages without a texture give diffuse colour and alpha", [&](IDirect3DDevice9*) {}, 0x80FFFF02,
       0x80FFFF02, 0, true},
      {"every stage disabled gives diffuse colour and alpha",
       [&](IDirect3DDevice9* d) { d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE); }, 0x80FFFF02,
       0x80FFFF02, 0, true},
      {"DOTPRODUCT3 writes alpha too, overriding the alpha op",
       [&](IDirect3DDevice9* d) {
         d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFF);
         // With a white factor the result is 4 * 0.5 * (0.002 + 0.002 + 0.253), about 0.51 or
         // 0x83, which the tolerance of 4 accepts against 0x80.
         stage(d, 0, D3DTOP_DOTPRODUCT3, D3DTA_DIFFUSE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0);
         // Copies the alpha left by stage 0 into RGB, where the check can see it. If the alpha op
         // had won, the diffuse alpha would show as 0x404040.
         stage(d, 1, D3DTOP_SELECTARG1, D3DTA_CURRENT | D3DTA_ALPHAREPLICATE, 0, D3DTOP_SELECTARG1, D3DTA_CURRENT, 0);
       },
       0x408080C0, 0x808080, 4, false},
      {"ALPHAOP DISABLE with the colour op on passes alpha through",
       [&](IDirect3DDevice9* d) {
         // At stage 0 CURRENT is the diffuse colour, so both the colour and the alpha 0x80 should
         // come out unchanged.
         stage(d, 0, D3DTOP_SELECTARG1, D3DTA_CURRENT, 0, D3DTOP_DISABLE, 0, 0);
       },
       0x80FFFF02, 0x80FFFF02, 0, true},
      {"stage 1 alpha SUBTRACT of a stage constant",
       [&](IDirect3DDevice9* d) {
         stage(d, 0, D3DTOP_SELECTARG1, D3DTA_CURRENT, 0, D3DTOP_DISABLE, 0, 0);
         stage(d, 1, D3DTOP_SUBTRACT, D3DTA_CURRENT, D3DTA_CONSTANT, D3DTOP_SUBTRACT, D3DTA_CURRENT, D3DTA_CONSTANT);
         // The constant has alpha 0x0F and no colour: alpha becomes 0x80 - 0x0F = 0x71, while the
         // colour subtraction takes away 0 and leaves FFFF02.
         d->SetTextureStageState(1, D3DTSS_CONSTANT, 0x0F000000);
       },
       0x80FFFF02, 0x71FFFF02, 0, true},
  };
  IDirect3DSurface9* target = MakeTarget(64, 64);
  // Setting target 0 also resets the viewport to the new surface. Doing it before the loop means
  // that each state block captures, and later restores, the 64 by 64 viewport.
  device_->SetRenderTarget(0, target);
  for (const CascadeCase& c : cases) {
    IDirect3DStateBlock9* saved = nullptr;
    // Captures the state before the case changes it. Render targets are not part of a state block,
    // so the target stays bound through Apply.
    device_->CreateStateBlock(D3DSBT_ALL, &saved);
    c.Setup(device_);
    // Clearing for each case keeps a draw that produced nothing from passing on the pixel of the
    // case before.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawFullQuad(c.Diffuse);
    EXPECT_TRUE(ColorNear(ReadPixel(32, 32), c.Expected, c.Tolerance, c.CheckAlpha)) << c.Name;
    // Without this, settings would leak into later cases; for example, the RESULTARG TEMP of stage
    // 1 would redirect the stage 1 result in the DOTPRODUCT3 case. The block is created anew in
    // each pass, so it is released here too.
    saved->Apply();
    saved->Release();
  }
}

TEST_F(TextureStages, Modulate2XOfMidGrey) {
  device_->SetTexture(0, MakeTexture(1, 1, {0xFF808080}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  DrawFullQuad(0xFF808080);
  DWORD pixel = CentrePixel() & 0xFFFFFF;
  // 2 * 128 * 128 / 255 is 128.5, halfway between two byte values, so either rounding is accepted.
  EXPECT_TRUE(pixel == 0x808080 || pixel == 0x818181) << std::hex << pixel;
}

TEST_F(TextureStages, TexCoordIndexChoosesTheCoordinateSet) {
  // Two texels side by side; set 0 runs over both, set 1 is fixed on the right texel.
  device_->SetTexture(0, MakeTexture(2, 1, {0xFFFF0000, 0xFF0000FF}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The -0.5 offset lines the quad up with the pixel grid, as Direct3D 9 puts pixel centres at
  // whole coordinates. At all four corners u is 0.25 in the first set and 0.75 in the second, the
  // centres of the left and right texels.
  ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0.25f, 0, 0.75f, 0.5f},
                          {639.5f, -0.5f, 0, 1, 0, 0, 0.25f, 0, 0.75f, 0.5f},
                          {-0.5f, 479.5f, 0, 1, 0, 0, 0.25f, 1, 0.75f, 0.5f},
                          {639.5f, 479.5f, 0, 1, 0, 0, 0.25f, 1, 0.75f, 0.5f}};
  device_->SetFVF(kScreenFVF);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_EQ(CentrePixel() & 0xFFFFFF, 0xFF0000u);
  // The same vertices are drawn again, so only the choice of coordinate set can turn the result
  // from red to blue.
  device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_EQ(CentrePixel() & 0xFFFFFF, 0x0000FFu);
}

TEST_F(TextureStages, SpecularIsAddedAfterTheCascadeWhenEnabled) {
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  // The specular colour is supplied in both draws; only the render state differs. Off, it must be
  // ignored; on, 0x400000 + 0x004000 gives 0x404000.
  DrawFullQuad(0xFF400000, 0xFF004000);
  EXPECT_EQ(CentrePixel() & 0xFFFFFF, 0x400000u);
  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  DrawFullQuad(0xFF400000, 0xFF004000);
  EXPECT_EQ(CentrePixel() & 0xFFFFFF, 0x404000u);
}

TEST_F(TextureStages, BumpEnvMapShiftsTheNextStagesCoordinates) {
  // Stage 0 holds (du, dv) = (0.5, 0); stage 1 a red | green texture sampled at u 0.25 without the shift.
  IDirect3DTexture9* bump = nullptr;
  // An ASSERT rather than an EXPECT, because the lines below call through the pointer and must not
  // run if creation failed.
  ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr), D3D_OK);
  D3DLOCKED_RECT locked;
  bump->LockRect(0, &locked, nullptr, 0);
  static_cast<signed char*>(locked.pBits)[0] = 64; // u: 64 / 127
  static_cast<signed char*>(locked.pBits)[1] = 0;
  bump->UnlockRect(0);
  device_->SetTexture(0, bump);
  device_->SetTexture(1, MakeTexture(2, 1, {0xFFFF0000, 0xFF00FF00}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  // The state takes a float passed as its bit pattern in a DWORD. The shifted u is 0.25 + 64 / 127
  // * 1.0, about 0.75, which lands on the green texel.
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(1.0f));
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  ScreenVertex quad[4] = {{-0.5f, -0.5f, 0, 1, 0, 0, 0.25f, 0.5f, 0.25f, 0.5f},
                          {639.5f, -0.5f, 0, 1, 0, 0, 0.25f, 0.5f, 0.25f, 0.5f},
                          {-0.5f, 479.5f, 0, 1, 0, 0, 0.25f, 0.5f, 0.25f, 0.5f},
                          {639.5f, 479.5f, 0, 1, 0, 0, 0.25f, 0.5f, 0.25f, 0.5f}};
  device_->SetFVF(kScreenFVF);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_EQ(CentrePixel() & 0xFFFFFF, 0x00FF00u);
  // With the matrix entry at 0 the same bump texel shifts nothing, u stays at 0.25 and the red
  // texel shows. This proves that the green above came from the shift.
  device_->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FloatBits(0.0f));
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
  EXPECT_EQ(CentrePixel() & 0xFFFFFF, 0xFF0000u);
  // A bound texture is also referenced by the device, so both the unbinding and the Release are
  // needed to let it go.
  device_->SetTexture(0, nullptr);
  bump->Release();
}

// A bump stage writes no register: CURRENT keeps the diffuse colour and alpha through it whatever its alpha op,
// and with RESULTARG TEMP the TEMP register keeps its 0. The next stage reads both.
TEST_F(TextureStages, ABumpStageLeavesAlphaAndItsResultRegisterAlone) {
  IDirect3DTexture9* bump = MakeTexture(1, 1, {0x80000000}); // du = dv = 0, alpha 0x80
  device_->SetTexture(0, bump);
  device_->SetTexture(1, MakeTexture(1, 1, {0xFF0000FF}));
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
  // Asks for the texture alpha 0x80, which differs from the diffuse alpha 0x40, so an alpha op
  // that took effect in the bump stage would show in the result.
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  struct Case {
    const char* What;
    // The next stage takes its colour from NextColorArg but its alpha always from CURRENT. That is
    // why the TEMP case expects black with alpha 0x40, not 0.
    DWORD ResultArg, NextColorArg, Expected;
  } cases[] = {{"CURRENT after the bump stage", D3DTA_CURRENT, D3DTA_CURRENT, 0x40FFFF00},
               {"TEMP after a bump stage writing TEMP", D3DTA_TEMP, D3DTA_TEMP, 0x40000000}};
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
  IDirect3DSurface9* target = MakeTarget(8, 8);
  device_->SetRenderTarget(0, target);
  for (const Case& c : cases) {
    device_->SetTextureStageState(0, D3DTSS_RESULTARG, c.ResultArg);
    device_->SetTextureStageState(1, D3DTSS_COLORARG1, c.NextColorArg);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawFullQuad(0x40FFFF00);
    // Row 4, column 4 of the 8-pixel-wide target, compared exactly and with alpha.
    EXPECT_EQ(ReadAll(target)[4 * 8 + 4], c.Expected) << c.What;
  }
  // The last case leaves stage 0 writing to TEMP, so the result register is set back to CURRENT.
  device_->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_CURRENT);
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
}

using FreshDevice = DeviceTest;

// Runs on DeviceTest itself, since the SetUp of TextureStages turns ZENABLE off and would break
// the first expectation.
TEST_F(FreshDevice, DefaultStates) {
  struct RenderStateCase {
    D3DRENDERSTATETYPE State;
    // Float states are read back as raw bits, so their expected values go through FloatBits and
    // are compared as integers.
    DWORD Value;
  } renderStates[] = {
      {D3DRS_ZENABLE, D3DZB_TRUE},  // with an automatic depth surface
      {D3DRS_FILLMODE, D3DFILL_SOLID},
      {D3DRS_SRCBLEND, D3DBLEND_ONE},
      {D3DRS_DESTBLEND, D3DBLEND_ZERO},
      {D3DRS_CULLMODE, D3DCULL_CCW},
      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS},
      {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF},
      {D3DRS_FOGEND, FloatBits(1.0f)},
      {D3DRS_STENCILMASK, 0xFFFFFFFF},
      {D3DRS_COLORWRITEENABLE, 0xF},
      {D3DRS_POINTSIZE_MIN, FloatBits(1.0f)},
      {D3DRS_BLENDFACTOR, 0xFFFFFFFF},
      {D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
      {D3DRS_CLIPPING, TRUE},
  };
  IDirect3DDevice9* fresh = device_;
  for (const RenderStateCase& c : renderStates) {
    DWORD value = 0;
    fresh->GetRenderState(c.State, &value);
    EXPECT_EQ(value, c.Value) << "render state " << c.State;
  }
  DWORD value = 0;
  fresh->GetRenderState(D3DRS_LIGHTING, &value);
  EXPECT_EQ(value, 0u) << "the fixture turned lighting off; a fresh device has it on";
  // Stage 0 starts out modulating while stage 1 is disabled, which ends the cascade after one
  // stage. TEXCOORDINDEX defaults to the stage's own number, hence 5 for stage 5.
  struct StageCase {
    DWORD Stage;
    D3DTEXTURESTAGESTATETYPE Type;
    DWORD Value;
  } stageStates[] = {{0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {1, D3DTSS_COLOROP, D3DTOP_DISABLE},
                     {0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1}, {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
                     {3, D3DTSS_COLORARG1, D3DTA_TEXTURE},  {3, D3DTSS_COLORARG2, D3DTA_CURRENT},
                     {5, D3DTSS_TEXCOORDINDEX, 5},          {2, D3DTSS_RESULTARG, D3DTA_CURRENT}};
  for (const StageCase& c : stageStates) {
    fresh->GetTextureStageState(c.Stage, c.Type, &value);
    EXPECT_EQ(value, c.Value) << "stage " << c.Stage << " state " << c.Type;
  }
  struct SamplerCase {
    D3DSAMPLERSTATETYPE Type;
    DWORD Value;
  } samplerStates[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP}, {D3DSAMP_MAGFILTER, D3DTEXF_POINT},
                       {D3DSAMP_MINFILTER, D3DTEXF_POINT},   {D3DSAMP_MIPFILTER, D3DTEXF_NONE},
                       {D3DSAMP_MAXANISOTROPY, 1},           {D3DSAMP_BORDERCOLOR, 0}};
  for (const SamplerCase& c : samplerStates) {
    // Reads a sampler above 0, to show that the defaults are not confined to the first one.
    fresh->GetSamplerState(7, c.Type, &value);
    EXPECT_EQ(value, c.Value) << "sampler state " << c.Type;
  }
  D3DMATRIX world;
  // Checks a world matrix other than the first; one diagonal and one off-diagonal element stand
  // for the identity.
  fresh->GetTransform(D3DTS_WORLDMATRIX(3), &world);
  EXPECT_EQ(world._11, 1.0f);
  EXPECT_EQ(world._12, 0.0f);
}
