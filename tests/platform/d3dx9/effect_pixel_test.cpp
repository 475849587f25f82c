// Effects drawing on a headless device, checked pixel by pixel.
#include "tests/platform/d3dx9/effect_device_test.h"

namespace {

// Draws small effects on a Direct3D 9 device and compares the pixels read back with colours worked
// out by hand. Load or a direct create call puts the effect into effect_, which DrawEffect and the
// tests share, so an effect must be loaded and its technique and parameters set before drawing.
// DrawEffect then wraps the test's draw callback in Begin, BeginPass, EndPass and End. State that
// a pass sets is visible only inside that callback; after it, the tests check that the device has
// its earlier state back.
class EffectPixelTest : public EffectDeviceTest {
 protected:
  // Uses EXPECT rather than ASSERT because a gtest ASSERT cannot be used in a function that
  // returns a value. The compile messages are reported here, and the caller's ASSERT_TRUE on the
  // returned pointer is what stops the test.
  ID3DXEffect* Load(const std::string& fixture) {
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, ShaderFixture(fixture).c_str(), nullptr, nullptr, 0, nullptr,
                                           &effect_, &errors);
    // BufferText copies the text and releases the buffer, so errors must not be used after this
    // call. A null buffer gives an empty string.
    std::string messages = BufferText(errors);
    EXPECT_EQ(hr, D3D_OK) << messages;
    return effect_;
  }

  // Runs every pass of the current technique around `draw`.
  template <class Draw>
  void DrawEffect(Draw draw, DWORD flags = 0) {
    UINT passes = 0;
    // With flags 0, Begin saves the device state and End puts it back, which the restore tests
    // depend on. A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(effect_->Begin(&passes, flags), D3D_OK);
    for (UINT p = 0; p < passes; ++p) {
      ASSERT_EQ(effect_->BeginPass(p), D3D_OK);
      draw();
      effect_->EndPass();
    }
    effect_->End();
  }

  // Takes bits 16 to 23 of an ARGB pixel, so 0xFFAA0000 gives 170. The signed result keeps
  // differences in EXPECT_NEAR from wrapping.
  int Red(UINT x, UINT y) { return static_cast<int>((ReadPixel(x, y) >> 16) & 0xFF); }
};

TEST_F(EffectPixelTest, PixelShaderOnlyBlurAveragesNeighbouringTexels) {
  ASSERT_TRUE(Load("blur_ps.fx"));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // One red texel among black ones shows the filter's reach: each pixel whose three-texel window
  // includes texel 1 gets a third of 255, which is 85.
  IDirect3DTexture9* source = MakeTexture(4, 1, {0xFF000000, 0xFFFF0000, 0xFF000000, 0xFF000000});
  ASSERT_EQ(effect_->SetTexture("Source", source), D3D_OK);
  // Texel centres land on pixel centres: a quad from -0.5 over four pixels.
  DrawEffect([&] { DrawScreenQuad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFF); });
  const int expected[] = {85, 85, 85, 0}; // (0+0+255)/3, (0+255+0)/3, (255+0+0)/3, clamped edge (0+0+0)/3
  for (UINT x = 0; x < 4; ++x) EXPECT_NEAR(Red(x, 3), expected[x], 1) << "pixel " << x;
}

TEST_F(EffectPixelTest, WorldViewProjectionFromSetMatrixPlacesTheQuadAsDirect3DDoes) {
  ASSERT_TRUE(Load("transform.fx"));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
  // Half size, moved right and up: the quad covers the top-right quarter. Transposed, the translation would
  // land in w and the quad elsewhere.
  D3DXMATRIX wvp(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1);
  // Looks the parameter up by semantic among the top-level parameters, so the test does not depend
  // on the name the fixture gives it.
  ASSERT_EQ(effect_->SetMatrix(effect_->GetParameterBySemantic(nullptr, "WorldViewProjection"), &wvp), D3D_OK);
  const float tint[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  // D3DX_DEFAULT stands in for a byte count and skips the size check, so the array must be at
  // least as large as the parameter. Here 0.5 becomes 127.5 of 255, hence 0x80 in the expected
  // colour with a tolerance of 1.
  ASSERT_EQ(effect_->SetValue("Tint", tint, D3DX_DEFAULT), D3D_OK);
  // The vertex colours are 0, so the orange that is expected cannot come from the vertices.
  ColorVertex quad[4] = {{-1, 1, 0, 0}, {1, 1, 0, 0}, {-1, -1, 0, 0}, {1, -1, 0, 0}};
  DrawEffect([&] {
    device_->SetFVF(kColorFVF);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
  });
  // Clip x and y run from -1 to 1 and become 0.5 * v + 0.5, that is 0 to 1. Pixels (4,0) and (7,3)
  // are opposite corners inside the quad; (3,0) and (4,4) lie one pixel outside its left and
  // bottom edges and must keep the blue clear colour.
  struct Case {
    UINT x, y;
    DWORD color;
  } cases[] = {{4, 0, 0xFF8000}, {7, 3, 0xFF8000}, {3, 0, 0x0000FF}, {4, 4, 0x0000FF}, {1, 6, 0x0000FF}};
  for (const Case& c : cases) EXPECT_TRUE(ColorNear(ReadPixel(c.x, c.y), c.color, 1)) << c.x << "," << c.y;
}

TEST_F(EffectPixelTest, PassStatesApplyAndEndRestoresThem) {
  ASSERT_TRUE(Load("states.fx"));
  // Depth cleared to 0 and clockwise culling: only a pass that turns both off draws the quad at all.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040, 0.0f, 0);
  DrawEffect([&] { DrawFullQuad(0xFFFFFFFF); });
  // Red is 0.25 * 255 + 64, about 128 (0x80); green is 0.5 * 255 + 64, about 191 (0xBF); blue
  // stays at 0x40. The tolerance of 2 absorbs rounding in both the shader output and the blend.
  EXPECT_TRUE(ColorNear(ReadPixel(2, 2), 0x80BF40, 2)) << "additive blend of (0.25, 0.5, 0) over 0x404040";

  // D3DCULL_CW was set by this test and is not the Direct3D default, so finding it again shows
  // that End brings back the values from before Begin and not a fixed set of defaults.
  struct Restored {
    D3DRENDERSTATETYPE State;
    DWORD Value;
  } restored[] = {{D3DRS_ALPHABLENDENABLE, FALSE}, {D3DRS_SRCBLEND, D3DBLEND_ONE},   {D3DRS_DESTBLEND, D3DBLEND_ZERO},
                  {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_ZWRITEENABLE, TRUE},      {D3DRS_CULLMODE, D3DCULL_CW},
                  {D3DRS_COLORWRITEENABLE, 0xF}};
  for (const Restored& r : restored) {
    DWORD value = 0;
    device_->GetRenderState(r.State, &value);
    EXPECT_EQ(value, r.Value) << "render state " << r.State;
  }
  // The test binds no pixel shader of its own, so null must come back once the effect has ended.
  // With null there is also no reference to release.
  IDirect3DPixelShader9* shader = nullptr;
  device_->GetPixelShader(&shader);
  EXPECT_EQ(shader, nullptr);
}

TEST_F(EffectPixelTest, BlendStateTakesItsValueFromAParameter) {
  ASSERT_TRUE(Load("states.fx"));
  // Must come before DrawEffect, since the pass reads the parameter when its states are applied.
  ASSERT_EQ(effect_->SetBool("Additive", FALSE), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF404040, 1.0f, 0);
  DrawEffect([&] { DrawFullQuad(0xFFFFFFFF); });
  // Without blending the source replaces the background: (0.25, 0.5, 0) alone is 0x408000, with
  // none of the 0x40 that the additive case adds to each channel.
  EXPECT_TRUE(ColorNear(ReadPixel(2, 2), 0x408000, 2));
}

TEST_F(EffectPixelTest, MaterialAndTransformStatesReachTheDeviceAndAreRestored) {
  ASSERT_TRUE(Load("ff_material.fx"));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.0f, 0);
  // Clip-space quad with identity view and projection; the world transform moves it right by half the target.
  ColorVertex quad[4] = {{-1, 1, 0, 0xFF00FF00}, {1, 1, 0, 0xFF00FF00}, {-1, -1, 0, 0xFF00FF00}, {1, -1, 0, 0xFF00FF00}};
  // Filled inside the draw callback, because the pass's material is on the device only between
  // BeginPass and End.
  D3DMATERIAL9 during{};
  DrawEffect([&] {
    device_->GetMaterial(&during);
    device_->SetFVF(kColorFVF);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
  });
  // The move is 1.0 in clip units: x from -1 to 1 becomes 0 to 2, and the part past 1 is clipped.
  // Column 6 is therefore green while column 1 keeps the clear colour.
  EXPECT_TRUE(ColorNear(ReadPixel(6, 3), 0x00FF00, 1)) << "right half drawn";
  EXPECT_TRUE(ColorNear(ReadPixel(1, 3), 0x202020, 1)) << "left half left alone";
  // Exact comparison is fine here, as 0.5 and 1.0 have exact float representations.
  EXPECT_EQ(during.Emissive.g, 0.5f);
  EXPECT_EQ(during.Emissive.b, 1.0f);

  D3DMATERIAL9 after{};
  device_->GetMaterial(&after);
  EXPECT_EQ(after.Emissive.b, 0.0f);
  D3DMATRIX world{};
  device_->GetTransform(D3DTS_WORLD, &world);
  // With Direct3D's row vectors _41 holds the x translation, the element that moved the quad
  // during the pass.
  EXPECT_EQ(world._41, 0.0f);
}

TEST_F(EffectPixelTest, SamplerStateFilterIsVisible) {
  ASSERT_TRUE(Load("filtering.fx"));
  IDirect3DTexture9* source = MakeTexture(2, 1, {0xFF000000, 0xFFFFFFFF});
  ASSERT_EQ(effect_->SetTexture("Source", source), D3D_OK);
  // Two texels stretched over four pixels: pixel 1 samples a quarter of the way from black to white.
  struct Case {
    const char* Technique;
    int Pixel1;
  } cases[] = {{"Point", 0}, {"Linear", 64}};
  for (const Case& c : cases) {
    ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawEffect([&] { DrawScreenQuad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFF); });
    EXPECT_NEAR(Red(1, 0), c.Pixel1, 2) << c.Technique;
  }
}

// Passes that compile the same code share one device shader, each with a reference of its own: every technique
// still draws with its own shader, and the effect lets go of each reference once.
TEST_F(EffectPixelTest, PassesCompilingTheSameCodeShareOneShader) {
  // Red is compiled three times, once in A and twice in C, so sharing is exercised both across
  // techniques and between two passes of one technique.
  std::string path = WriteScratchFile("shared.fx",
                                      "float4 Red() : COLOR { return float4(1, 0, 0, 1); }\n"
                                      "float4 Green() : COLOR { return float4(0, 1, 0, 1); }\n"
                                      "technique A { pass P { PixelShader = compile ps_2_0 Red(); } }\n"
                                      "technique B { pass P { PixelShader = compile ps_2_0 Green(); } }\n"
                                      "technique C { pass P { PixelShader = compile ps_2_0 Red(); }\n"
                                      "              pass Q { PixelShader = compile ps_2_0 Red(); } }\n");
  ASSERT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect_, nullptr), D3D_OK);
  // B sits between two techniques that use the red shader, so the device has to switch to green
  // and back again. The comparison is exact because each channel is either 0 or full.
  const struct {
    const char* Technique;
    DWORD Colour;
  } cases[] = {{"A", 0xFFFF0000}, {"B", 0xFF00FF00}, {"C", 0xFFFF0000}};
  for (const auto& c : cases) {
    ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawEffect([&] { DrawFullQuad(0xFFFFFFFF); });
    EXPECT_EQ(ReadPixel(2, 2), c.Colour) << c.Technique;
  }
  // Released here rather than left to the fixture, so that the check below runs after the effect
  // has dropped its shader references. Clearing the member keeps it from dangling.
  effect_->Release();
  effect_ = nullptr;
  IDirect3DPixelShader9* bound = nullptr;
  ASSERT_EQ(device_->GetPixelShader(&bound), D3D_OK);
  EXPECT_EQ(bound, nullptr) << "End restored the device's own shader";
}

TEST_F(EffectPixelTest, OneDimensionalSamplerReadsATextureRow) {
  std::string path = WriteScratchFile("ramp.fx",
                                      "texture Ramp;\n"
                                      "sampler1D RampSampler = sampler_state { Texture = <Ramp>; MinFilter = Point; MagFilter = Point; };\n"
                                      "float4 PS(float2 uv : TEXCOORD0) : COLOR { return tex1D(RampSampler, uv.x); }\n"
                                      "technique { pass { PixelShader = compile ps_2_0 PS(); } }\n");
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect_, &errors);
  std::string messages = BufferText(errors);
  ASSERT_EQ(hr, D3D_OK) << messages;
  // Red rises by 0x55 per texel, so pixel x must read 0x55 * x: 0, 85, 170, 255. Point filtering
  // keeps neighbouring texels from mixing.
  IDirect3DTexture9* ramp = MakeTexture(4, 1, {0xFF000000, 0xFF550000, 0xFFAA0000, 0xFFFF0000});
  ASSERT_EQ(effect_->SetTexture("Ramp", ramp), D3D_OK);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  DrawEffect([&] { DrawScreenQuad(-0.5f, -0.5f, 3.5f, 7.5f, 0xFFFFFFFF); });
  for (UINT x = 0; x < 4; ++x) EXPECT_NEAR(Red(x, 2), 0x55 * static_cast<int>(x), 1) << "pixel " << x;
}

TEST_F(EffectPixelTest, FindNextValidTechniqueSkipsTechniquesThatCannotRun) {
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device_, ShaderFixture("partly_valid.fx").c_str(), nullptr, nullptr, 0,
                                         nullptr, &effect_, &errors);
  std::string messages = BufferText(errors);
  // Creation succeeds even though one technique does not compile; the buffer then carries error
  // text alongside D3D_OK, which is why the messages are searched as well.
  ASSERT_EQ(hr, D3D_OK) << messages;
  EXPECT_NE(messages.find("partly_valid.fx(4): error"), std::string::npos) << messages;
  EXPECT_NE(messages.find("asm"), std::string::npos) << messages;

  D3DXHANDLE first = nullptr, second = nullptr;
  // A null handle starts the search at the first technique. Passing the handle that was found
  // continues after it, and second stays null because no other technique is valid.
  ASSERT_EQ(effect_->FindNextValidTechnique(nullptr, &first), D3D_OK);
  D3DXTECHNIQUE_DESC desc{};
  effect_->GetTechniqueDesc(first, &desc);
  EXPECT_STREQ(desc.Name, "Good");
  effect_->FindNextValidTechnique(first, &second);
  EXPECT_EQ(second, nullptr);
  // D3DX accepts a technique's name wherever it takes a handle.
  EXPECT_NE(effect_->ValidateTechnique("Broken"), D3D_OK);
  EXPECT_NE(effect_->ValidateTechnique("Assembly"), D3D_OK);
  // No SetTechnique call was made, so the effect itself must have made the first valid technique
  // current. The draw below relies on this.
  EXPECT_EQ(effect_->GetCurrentTechnique(), first);

  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  DrawEffect([&] { DrawFullQuad(0xFFFFFFFF); });
  EXPECT_TRUE(ColorNear(ReadPixel(1, 1), 0x00FF00, 1));
}

TEST_F(EffectPixelTest, UnknownStatesAreIgnoredWithAWarning) {
  std::string path = WriteScratchFile("unknown_states.fx",
                                      "texture T;\n"
                                      "sampler2D S = sampler_state { Texture = <T>; Filter = MIN_MAG_MIP_LINEAR; };\n"
                                      "float4 PS(float2 uv : TEXCOORD0) : COLOR { return float4(0, 0, 1, 1) + tex2D(S, uv) * 0; }\n"
                                      "technique { pass { FancyNewState = 3; PixelShader = compile ps_2_0 PS(); } }\n");
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect_, &errors);
  std::string messages = BufferText(errors);
  ASSERT_EQ(hr, D3D_OK) << messages;
  EXPECT_NE(messages.find("unknown_states.fx(2): warning: sampler state 'Filter'"), std::string::npos) << messages;
  EXPECT_NE(messages.find("unknown_states.fx(4): warning: unknown state 'FancyNewState' ignored"), std::string::npos)
      << messages;
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  DrawEffect([&] { DrawFullQuad(0xFFFFFFFF); });
  // The shader multiplies its texture sample by 0, so the unset texture T adds nothing and the
  // result is plain blue.
  EXPECT_TRUE(ColorNear(ReadPixel(1, 1), 0x0000FF, 1));
}

TEST_F(EffectPixelTest, PassDescriptionTellsWhetherThePassHasAVertexShader) {
  struct Case {
    const char* Fixture;
    bool VertexShader;
  } cases[] = {{"blur_ps.fx", false}, {"transform.fx", true}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.Fixture));
    D3DXPASS_DESC desc{};
    // Takes the first pass of the first technique by index, so the fixtures' technique names do
    // not matter.
    ASSERT_EQ(effect_->GetPassDesc(effect_->GetPass(effect_->GetTechnique(0), 0), &desc), D3D_OK);
    EXPECT_EQ(desc.pVertexShaderFunction != nullptr, c.VertexShader) << c.Fixture;
    EXPECT_NE(desc.pPixelShaderFunction, nullptr);
    // The loop loads a second effect into the same member, so the first one has to be released
    // before its pointer is overwritten.
    effect_->Release();
    effect_ = nullptr;
  }
}

} // namespace

// A pixel shader reads 0 in the components of a texture coordinate its HLSL vertex shader leaves unwritten, w
// too; the colour shows (x, y, z, w) as (r, g, b, a).
TEST_F(EffectPixelTest, UnwrittenTextureCoordinateComponentsReadZero) {
  ASSERT_TRUE(Load("short_texcoord.fx"));
  IDirect3DSurface9* target = MakeTarget(8, 8); // the back buffer keeps no alpha
  device_->SetRenderTarget(0, target);
  // Expected is ARGB, so w is in the top byte. Two reads (0.5, 0.25, 0, 0), shown as 0x00804000;
  // Four also writes w = 0.5 and gets 0x80 as alpha.
  struct Case {
    const char* Technique;
    DWORD Expected;
  } cases[] = {{"One", 0x00800000}, {"Two", 0x00804000}, {"Three", 0x008040FF}, {"Four", 0x808040FF}};
  ColorVertex quad[4] = {{-1, 1, 0, 0}, {1, 1, 0, 0}, {-1, -1, 0, 0}, {1, -1, 0, 0}};
  for (const Case& c : cases) {
    ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK) << c.Technique;
    // Clearing to all ones means that a 0 in a component has to come from the shader and cannot be
    // left over from the clear.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    DrawEffect([&] {
      device_->SetFVF(kColorFVF);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
    });
    // ReadAll gives the pixels row by row, so this is column 4 of row 4 in a target 8 pixels wide.
    const DWORD shown = ReadAll(target)[4 * 8 + 4];
    EXPECT_TRUE(ColorNear(shown, c.Expected, 1, true)) << c.Technique << ": " << std::hex << shown;
  }
}
