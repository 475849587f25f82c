// Constructs of real-world effect files (matrix swizzles, compile arguments that are parameters or call
// functions, samplers and constants, typedefs, brace-elided initialisers, arrays of inputs, host macros, and the
// classes of HLSL that Direct3D 9 compilers accept: const parameters, later keywords as names, casts to arrays,
// constructor targets, float1, intrinsics over all types, VPOS and VFACE, writes to parameters, overloaded
// entries, half, cbuffer): each corpus file draws the value its construct computes, and a parameter passed as an
// argument follows SetValue like a uniform.
#include <cmath>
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
  Step setConstants = [](ID3DXEffect* e) {
    D3DXVECTOR4 offset(0.25f, 0.5f, 0, 0);
    e->SetVector("Offset", &offset);
    e->SetFloat("timer", 0.25f);
    e->SetFloat("Gain", 0.75f);
    e->SetFloat("Bias", 1.0f);
  };
  auto setFloats = [](const char* parameter, std::vector<float> values) -> Step {
    return [=](ID3DXEffect* e) { e->SetFloatArray(parameter, values.data(), static_cast<UINT>(values.size())); };
  };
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
         D3DXMATRIX basis(0, 0.25f, 0.5f, 0, 0.125f, 0.5f, 0.25f, 0, 0, 0, 1, 0, 0, 0, 0, 1);
         e->SetMatrix("Basis", &basis);
       },
       0xFFFFFFFF, 0x8020FF},
      // Diagonal written to (0.25, 0.5, 0.75); _12 += 0.25 and _21 += 0.5 give 0.5 and 0.625.
      {"corpus/matrix_swizzles.fx", "Write",
       [](ID3DXEffect* e) {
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
         D3DXMATRIX swap(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
         e->SetMatrix("ColourMatrix", &swap);
         e->SetTexture("Picture", red);
       },
       0xFFFFFFFF, 0x00FF00},
      // Offsets[0].x + Offsets[1].y, Half(Weights[1][0]), (int)(0.25 * 4 + 0.5) * Weights[0][1]
      {"corpus/front_end_idioms.fx", "Idioms", nullptr, 0xFF404040, 0x9F6080},
      // Const parameters without a value take what the host sets: (Offset.x + timer, Gain, Bias), (timer, Offset.y, 0.5).
      {"corpus/const_parameters.fx", "Pixel", setConstants, 0xFFFFFFFF, 0x80BFFF},
      {"corpus/const_parameters.fx", "Vertex", setConstants, 0xFFFFFFFF, 0x408080},
      {"corpus/assembly_variable.fx", "Hlsl", nullptr, 0xFFFFFFFF, 0x00FF00},
      // 0.125 + Snorm(0.25), triangle(line, 0.25), point.x + Unorm(0.25); line set by name moves green.
      {"corpus/later_keywords.fx", "Sm2", nullptr, 0xFFFFFFFF, 0x9F80BF},
      {"corpus/later_keywords.fx", "Sm3", [](ID3DXEffect* e) { e->SetFloat("line", 0.5f); }, 0xFFFFFFFF, 0x9FBFBF},
      // (Quarter(), Half(1), Gain * Quarter() + 0.5) and (Half(Gain), Quarter() * 2, Half(Half(1))).
      {"corpus/compile_argument_calls.fx", "Calls", nullptr, 0xFFFFFFFF, 0x40809F},
      {"corpus/compile_argument_calls.fx", "Sm3Calls", nullptr, 0xFFFFFFFF, 0x408040},
      // Table[1].x + local[1].x, Offsets[1].x, rows[1].y + local[1].y
      {"corpus/brace_elision.fx", "Elided", nullptr, 0xFFFFFFFF, 0x80BFBF},
      // Lights[1].Power + rig.Offsets[1].y, local[0].Power, (Params[1].Dir.x + rig.Key.Power) / 2
      {"corpus/struct_initialisers.fx", "Sm2", nullptr, 0xFFFFFFFF, 0xBFBFBF},
      {"corpus/struct_initialisers.fx", "Sm3",
       [](ID3DXEffect* e) {
         const float lights[8] = {0, 0, 1, 0.5f, 0, 0, 0, 0.25f};
         e->SetValue("Params", lights, sizeof lights);
       },
       0xFFFFFFFF, 0xBFBF40},
      {"corpus/struct_initialisers.fx", "Vertex", nullptr, 0xFFFFFFFF, 0xBFBFBF},
      // Level, v.y, 2 * 0.125
      {"corpus/array_casts.fx", "Sm2", nullptr, 0xFFFFFFFF, 0x40BF40},
      {"corpus/array_casts.fx", "Sm3", [](ID3DXEffect* e) { e->SetFloat("Level", 0.5f); }, 0xFFFFFFFF, 0x80BF40},
      // a[0] + a[1] of (float4)a, ((float3)b).y + ((float2)grid).y + (float)ramp,
      // ((float)W + ((float2x2)W)[1][0]) / 2 + ((int[2])e)[1] / 8
      {"corpus/array_value_casts.fx", "Sm2", nullptr, 0xFFFFFFFF, 0xBF80DF},
      {"corpus/array_value_casts.fx", "Sm3", setFloats("Weights", {1, 0, 0.25f, 0}), 0xFFFFFFFF, 0xBF80FF},
      {"corpus/array_value_casts.fx", "Vertex", nullptr, 0xFFFFFFFF, 0x8080DF},
      // b.y * x, a.y + ddx, a.x + ddx
      {"corpus/lvalue_constructors.fx", "Targets", nullptr, 0xFFFFFFFF, 0xFF8040},
      // Level, 0.25 + h, 0.5 + Level
      {"corpus/float1_scalars.fx", "Sm2", nullptr, 0xFFFFFFFF, 0x4080BF},
      {"corpus/float1_scalars.fx", "Sm3", nullptr, 0xFFFFFFFF, 0x4080BF},
      // saturate(M)[1][0] + lerp(M, 0, 0.5)[1][0], any(K) ? 0.5 : 0, frexp(3) = 0.75 * 2^2 with max and normalize
      {"corpus/intrinsic_types.fx", "Pixel", nullptr, 0xFFFFFFFF, 0x608060},
      {"corpus/intrinsic_types.fx", "Pixel", [](ID3DXEffect* e) { e->SetFloat("K", 0); }, 0xFFFFFFFF, 0x600060},
      {"corpus/intrinsic_types.fx", "Vertex", nullptr, 0xFFFFFFFF, 0x40FF80}, // saturate(M)[1][0], [0][0], abs(M)[0][1]
      // isnan, isinf, isfinite of M: all finite; M = (1, NaN, inf, 4); M = (1, 2, 3, -inf); Mask[1][1] false.
      {"corpus/matrix_predicates.fx", "Sm2", nullptr, 0xFFFFFFFF, 0x0000FF},
      {"corpus/matrix_predicates.fx", "Sm3", setFloats("M", {1, std::nanf(""), INFINITY, 4}), 0xFFFFFFFF, 0x80BF80},
      {"corpus/matrix_predicates.fx", "Vertex", setFloats("M", {1, std::nanf(""), INFINITY, 4}), 0xFFFFFFFF, 0x80BF80},
      {"corpus/matrix_predicates.fx", "Sm2", setFloats("M", {1, 2, 3, -INFINITY}), 0xFFFFFFFF, 0x004040},
      {"corpus/matrix_predicates.fx", "Sm3",
       [](ID3DXEffect* e) {
         const BOOL mask[4] = {TRUE, TRUE, TRUE, FALSE};
         e->SetValue("Mask", mask, sizeof mask);
       },
       0xFFFFFFFF, 0x000000},
      // Pixel (3, 3): VPOS / 16 whatever the qualifier, the width or the other parameters.
      {"corpus/system_values.fx", "In", nullptr, 0xFFFFFFFF, 0x303000},
      {"corpus/system_values.fx", "Vector", nullptr, 0xFFFFFFFF, 0x303000},
      {"corpus/system_values.fx", "Uniform", nullptr, 0xFFFFFFFF, 0x303000},
      {"corpus/system_values.fx", "Facing", nullptr, 0xFFFFFFFF, 0x00FF00},
      {"corpus/system_values.fx", "Lower", nullptr, 0xFFFFFFFF, 0x303000},
      {"corpus/system_values.fx", "Struct", nullptr, 0xFFFFFFFF, 0x3030FF},
      // The copies: LightDir zeroed unless Enable, halved by Dim; Counter + 0.25 in Weights[1].x.
      {"corpus/global_writes.fx", "Pixel", nullptr, 0xFFFFFFFF, 0x800000},
      {"corpus/global_writes.fx", "Pixel", [](ID3DXEffect* e) { e->SetBool("Enable", TRUE); }, 0xFFFFFFFF, 0x9F4060},
      {"corpus/global_writes.fx", "Vertex", nullptr, 0xFFFFFFFF, 0x80FF40}, // Counter * 2, cos(0), Quarter
      // Grid[1][0] / 2, Grid[0][1] + 0.25, Pairs[1][1].x + Grid[0][0] in the copies; Grid set by the host first.
      {"corpus/array_writes.fx", "Sm2", nullptr, 0xFFFFFFFF, 0x60BF80},
      {"corpus/array_writes.fx", "Sm3", setFloats("Grid", {0.5f, 0.25f, 1, 0}), 0xFFFFFFFF, 0x8080BF},
      {"corpus/array_writes.fx", "Vertex", nullptr, 0xFFFFFFFF, 0x60BF80},
      {"corpus/entry_overloads.fx", "Plain", nullptr, 0xFFFFFFFF, 0x400000},
      {"corpus/entry_overloads.fx", "Tinted", nullptr, 0xFFFFFFFF, 0xFF8000},
      {"corpus/entry_overloads.fx", "Untinted", nullptr, 0xFFFFFFFF, 0x0000FF},
      {"corpus/entry_overloads.fx", "Pair", nullptr, 0xFFFFFFFF, 0x80BF00},
      {"corpus/half_precision.fx", "Sm2", nullptr, 0xFFFFFFFF, 0x4080BF},
      {"corpus/half_precision.fx", "Sm3", [](ID3DXEffect* e) { e->SetFloat("Level", 0); }, 0xFFFFFFFF, 0xFF80BF},
      {"corpus/constant_buffer.fx", "Buffered", [](ID3DXEffect* e) { e->SetFloat("Gain", 1); }, 0xFFFFFFFF, 0x8040FF},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.Fixture)) << c.Fixture << "\n" << messages_;
    ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK) << c.Technique;
    if (c.Setup) c.Setup(effect_);
    DWORD drawn = Draw(c.Diffuse);
    EXPECT_TRUE(ColorNear(drawn, c.Expected, 1)) << c.Fixture << " " << c.Technique << ": " << std::hex << drawn;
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

// What the shaders do to their copies stays there, and parameters declared in a brace-elided initialiser with
// an annotation or in a cbuffer keep the values the file gives them.
TEST_F(EffectIdiomsTest, ParametersKeepTheValuesTheFileGivesThem) {
  struct Case {
    const char* Fixture;
    const char* Technique; // drawn first, or null
    const char* Parameter;
    std::vector<float> Values;
  } cases[] = {
      {"corpus/global_writes.fx", "Pixel", "Counter", {0.25f}},
      {"corpus/global_writes.fx", "Pixel", "LightDir", {0.25f, 0.5f, 0.75f}},
      {"corpus/global_writes.fx", "Vertex", "Counter", {0.25f}},
      {"corpus/global_writes.fx", "Vertex", "Whole", {0.5f}},
      {"corpus/array_writes.fx", "Sm2", "Grid", {0.25f, 0.5f, 0.75f, 1}},
      {"corpus/array_writes.fx", "Vertex", "Pairs", {0.5f, 0.5f, 0.5f, 0.5f, 0.25f, 0.25f, 0.25f, 0.25f}},
      {"corpus/brace_elision.fx", nullptr, "Table", {0.25f, 0.5f, 0.75f, 1, 0.125f, 0.25f, 0.375f, 0.5f}},
      {"corpus/constant_buffer.fx", nullptr, "Tint", {0.5f, 0.25f, 1, 1}},
      {"corpus/later_keywords.fx", nullptr, "point", {0.5f, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Load(c.Fixture)) << c.Fixture << "\n" << messages_;
    if (c.Technique) {
      ASSERT_EQ(effect_->SetTechnique(c.Technique), D3D_OK);
      Draw();
    }
    std::vector<float> values(c.Values.size());
    ASSERT_EQ(effect_->GetFloatArray(c.Parameter, values.data(), static_cast<UINT>(values.size())), D3D_OK) << c.Parameter;
    EXPECT_EQ(values, c.Values) << c.Fixture << " " << c.Parameter;
  }
}

TEST_F(EffectIdiomsTest, StructParametersTakeTheirBraceElidedValues) {
  ASSERT_TRUE(Load("corpus/struct_initialisers.fx")) << messages_;
  float values[8] = {};
  ASSERT_EQ(effect_->GetValue("Params", values, sizeof values), D3D_OK);
  EXPECT_EQ(std::vector<float>(values, values + 8), (std::vector<float>{0, 0, 1, 0.5f, 1, 0, 0, 0.25f}));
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
