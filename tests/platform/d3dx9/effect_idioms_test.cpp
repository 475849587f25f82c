// Constructs of real-world effect files (matrix swizzles, compile arguments that are parameters, samplers and
// constants, typedefs, brace-elided initialisers, arrays of inputs, host macros): each corpus file draws the
// value its construct computes, and a parameter passed as an argument follows SetValue like a uniform.
#include <functional>

#include "tests/platform/d3dx9/effect_device_test.h"

namespace {

// Loads effect files, draws a quad through the selected technique and compares a pixel with the
// value the shader should compute. Load puts the effect in effect_ and the compiler's text in
// messages_; Draw then runs the passes of whatever effect_ holds, so it needs a successful load
// first. Parameters and technique set between the two calls shape the result. The base fixture
// releases the last effect, and Load releases the one before it.
class EffectIdiomsTest : public EffectDeviceTest {
 protected:
  bool Load(const std::string& fixture, const D3DXMACRO* defines = nullptr) {
    // Allows several loads in one test. Clearing the pointer as well keeps TearDown from releasing
    // the old effect twice if the new load fails.
    if (effect_) effect_->Release();
    effect_ = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, ShaderFixture(fixture).c_str(), defines, nullptr, 0, nullptr,
                                           &effect_, &errors);
    messages_ = BufferText(errors);
    return SUCCEEDED(hr);
  }

  // Draws a clip-space quad with the diffuse colour through the current technique; pixel (3, 3).
  DWORD Draw(D3DCOLOR diffuse = 0xFFFFFFFF) {
    // Depth is cleared to 1 so that the quad at 0.5 passes a less-or-equal test on every call.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ColorVertex quad[4] = {{-1, 1, 0.5f, diffuse}, {1, 1, 0.5f, diffuse}, {-1, -1, 0.5f, diffuse}, {1, -1, 0.5f, diffuse}};
    UINT passes = 0;
    EXPECT_EQ(effect_->Begin(&passes, 0), D3D_OK);
    for (UINT p = 0; p < passes; ++p) {
      // Applies the pass's shaders and states, so the draw has to come between this call and
      // EndPass.
      effect_->BeginPass(p);
      device_->SetFVF(kColorFVF);
      device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
      effect_->EndPass();
    }
    effect_->End();
    // Alpha is dropped, so expected values are plain RGB.
    return ReadPixel(3, 3) & 0xFFFFFF;
  }

  std::string messages_;
};

TEST_F(EffectIdiomsTest, CorpusConstructsComputeTheirValues) {
  using Step = std::function<void(ID3DXEffect*)>;
  IDirect3DTexture9* grey = MakeTexture(1, 1, {0xFF808080});
  IDirect3DTexture9* red = MakeTexture(1, 1, {0xFFFF0000});
  struct Case {
    const char* Fixture;
    const char* Technique;
    Step Setup;
    D3DCOLOR Diffuse;
    DWORD Expected;
  } cases[] = {
      // Basis row 1 = (0.125, 0.5, 0.25, 0): column 2 is (0.5, 0.25, 1), _22 = 0.5 scales green.
      {"corpus/matrix_swizzles.fx", "Read",
       [](ID3DXEffect* e) {
         // The result (0.5, 0.25 * 0.5, 1) is 0x80, 0x20, 0xFF in bytes.
         D3DXMATRIX basis(0, 0.25f, 0.5f, 0, 0.125f, 0.5f, 0.25f, 0, 0, 0, 1, 0, 0, 0, 0, 1);
         e->SetMatrix("Basis", &basis);
       },
       0xFFFFFFFF, 0x8020FF},
      // Diagonal written to (0.25, 0.5, 0.75); _12 += 0.25 and _21 += 0.5 give 0.5 and 0.625.
      {"corpus/matrix_swizzles.fx", "Write",
       [](ID3DXEffect* e) {
         // Red and green show the diagonal's 0.25 and 0.5, and blue the new _21: 0.125 + 0.5 =
         // 0.625, or 0x9F.
         D3DXMATRIX basis(0, 0.25f, 0.5f, 0, 0.125f, 0.5f, 0.25f, 0, 0, 0, 1, 0, 0, 0, 0, 1);
         e->SetMatrix("Basis", &basis);
       },
       0xFFFFFFFF, 0x40809F},
      // (0.5 - 0.25) * (2 * 0.5 + 0.5) of the grey texel the sampler argument reads.
      {"corpus/compile_arguments.fx", "Bright", [grey](ID3DXEffect* e) { e->SetTexture("SourceTexture", grey); },
       0xFFFFFFFF, 0x606060},
      // offsets[1] * size = (0.5, 0.5) * (1, 0.5)
      {"corpus/compile_arguments.fx", "Quad", nullptr, 0xFFFFFFFF, 0x804000},
      // The colour matrix moves red to green.
      {"corpus/authoring.fx", "Authoring",
       [red](ID3DXEffect* e) {
         // Swaps the first two components. The matrix is symmetric, so the outcome does not depend
         // on whether the shader multiplies by rows or columns.
         D3DXMATRIX swap(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
         e->SetMatrix("ColourMatrix", &swap);
         e->SetTexture("Picture", red);
       },
       0xFFFFFFFF, 0x00FF00},
      // Offsets[0].x + Offsets[1].y, Half(Weights[1][0]), (int)(0.25 * 4 + 0.5) * Weights[0][1]
      {"corpus/front_end_idioms.fx", "Idioms", nullptr, 0xFF404040, 0x9F6080},
  };
  for (const Case& c : cases) {
    // Loading anew for each case discards parameters set by the previous one, even where both use
    // the same file.
    ASSERT_TRUE(Load(c.Fixture)) << c.Fixture << "\n" << messages_;
    ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK) << c.Technique;
    // Cases whose values all come from the effect file pass nullptr, which makes the std::function
    // empty; calling it would throw.
    if (c.Setup) c.Setup(effect_);
    EXPECT_TRUE(ColorNear(Draw(c.Diffuse), c.Expected, 1)) << c.Fixture << " " << c.Technique;
  }
}

TEST_F(EffectIdiomsTest, ParametersPassedAsCompileArgumentsFollowTheirCurrentValue) {
  // Loaded once on purpose: the values change between draws of the same effect, so a value fixed
  // at load time would show up as a wrong colour.
  ASSERT_TRUE(Load("corpus/compile_arguments.fx")) << messages_;
  // Stays set for both draws of Bright. The texel is about 0.5, so a threshold of 0.375 gives
  // 0.125 * 1.5 = 0.19, or 0x30.
  effect_->SetTexture("SourceTexture", MakeTexture(1, 1, {0xFF808080}));
  struct Case {
    const char* Technique;
    const char* Parameter;
    std::vector<float> Value;
    DWORD Expected;
  } cases[] = {
      {"Bright", "Threshold", {0.0f}, 0xC0C0C0},         // 0.5 * 1.5
      {"Bright", "Threshold", {0.375f}, 0x303030},       // (0.5 - 0.375) * 1.5
      {"Quad", "QuadScreenSize", {0.5f, 1.0f}, 0x408000}, // (0.5, 0.5) * (0.5, 1)
  };
  for (const Case& c : cases) {
    ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK);
    // The element count comes from the case, one float for Threshold and two for QuadScreenSize.
    ASSERT_EQ(effect_->SetFloatArray(c.Parameter, c.Value.data(), static_cast<UINT>(c.Value.size())), D3D_OK);
    EXPECT_TRUE(ColorNear(Draw(), c.Expected, 1)) << c.Technique << " " << c.Parameter << " = " << c.Value[0];
  }
}

TEST_F(EffectIdiomsTest, BraceElidedInitialValuesOfParametersKeepTheirOrder) {
  // The initialisers omit the inner braces, so the values must fill the elements in order:
  // Offsets[1] is (0.375, 0.5) and Grid[1][0] is 3.
  std::string path = WriteScratchFile("elided.fx",
                                      "float2 Offsets[2] = { 0.125, 0.25, 0.375, 0.5 };\n"
                                      "float Grid[2][2] = { 1, 2,\n 3, 4 };\n"
                                      "float4 PS() : COLOR { return float4(Offsets[1], Grid[1][0] / 4, 1); }\n"
                                      "technique { pass { PixelShader = compile ps_2_0 PS(); } }\n");
  ID3DXBuffer* errors = nullptr;
  // Creates the effect directly because the file is in the scratch area, not among the fixtures;
  // storing it in effect_ lets TearDown release it.
  ASSERT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect_, &errors), D3D_OK)
      << BufferText(errors);
  BufferText(errors);
  struct Case {
    const char* Parameter;
    std::vector<float> Values;
  } cases[] = {{"Offsets", {0.125f, 0.25f, 0.375f, 0.5f}}, {"Grid", {1, 2, 3, 4}}};
  for (const Case& c : cases) {
    std::vector<float> values(c.Values.size());
    ASSERT_EQ(effect_->GetFloatArray(c.Parameter, values.data(), static_cast<UINT>(values.size())), D3D_OK);
    // Checks the values as the host sees them, and the draw below checks them as the shader does.
    // Exact equality works because each number is exactly representable as a float.
    EXPECT_EQ(values, c.Values) << c.Parameter;
  }
  EXPECT_TRUE(ColorNear(Draw(), 0x6080BF, 1)); // (0.375, 0.5, 3 / 4)
}

TEST_F(EffectIdiomsTest, MacrosFromTheHostReachThePreprocessor) {
  // The pair of null pointers ends the list; D3DX receives no count and reads up to it.
  const D3DXMACRO defines[] = {{"PIXEL_SIZE", "0.5"}, {"PROFILE", "ps_2_0"}, {nullptr, nullptr}};
  ASSERT_TRUE(Load("host_defines.fx", defines)) << messages_;
  // Has to come before the next Load, which releases this effect. PIXEL_SIZE 0.5 appears as red
  // 0x80.
  EXPECT_TRUE(ColorNear(Draw(), 0x800000, 1));

  // The same file without macros must fail, which shows that the definitions came from the host
  // and did not carry over from the first load.
  EXPECT_FALSE(Load("host_defines.fx"));
  EXPECT_NE(messages_.find("host_defines.fx(3): error: #error PIXEL_SIZE must be defined by the host"),
            std::string::npos)
      << messages_;
}

} // namespace
