// HLSL compiled for the device keeps Direct3D 9 meaning: checked by drawing with the shaders.
#include "tests/platform/d3d9/d3d9_test_support.h"
#include "tests/platform/d3dx9/effect_test_support.h"

namespace {

// Compiles small HLSL and effect sources at run time; the drawing tests then compare one pixel of
// an 8 by 8 target with a colour worked out by hand. Plain shaders go from a scratch file through
// Compile to DrawPixelShader, and effect sources go through DrawEffect, which runs the first pass.
// Both drawing helpers record a failure and return 0, and as no expected colour is black, the
// caller's comparison then fails too. The failure test looks at the messages instead, and the last
// test stops once the device has created the shader.
class EffectTranslationTest : public DeviceTest {
 protected:
  void SetUp() override {
    // Called for its side effect: the first call points XDG_CACHE_HOME at this process's own
    // folder, which has to happen before anything is translated. Later calls just return the
    // stored path.
    TestCacheDirectory();
    CreateDevice(8, 8);
  }

  // Compiles `entry` of `hlsl` (written to a file of that name); empty code and the messages on failure.
  std::vector<DWORD> Compile(const std::string& name, const std::string& hlsl, const char* entry, const char* profile,
                             std::string* messages = nullptr) {
    std::string path = WriteScratchFile(name, hlsl);
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCompileShaderFromFileA(path.c_str(), nullptr, nullptr, entry, profile, 0, &code, &errors, nullptr);
    // BufferText accepts null and releases the buffer, so the messages are taken ahead of the
    // failure return and neither path has to release them.
    std::string text = BufferText(errors);
    if (messages) *messages = text;
    if (FAILED(hr)) return {};
    const DWORD* words = static_cast<const DWORD*>(code->GetBufferPointer());
    // The pointer belongs to the buffer, so the tokens are copied out before the release. The size
    // is in bytes: 40 bytes make 10 DWORDs.
    std::vector<DWORD> stream(words, words + code->GetBufferSize() / sizeof(DWORD));
    code->Release();
    return stream;
  }

  // Draws a full-target quad through the pixel shader compiled from `hlsl` and returns pixel (x, y).
  DWORD DrawPixelShader(const std::string& hlsl, const char* profile, UINT x, UINT y,
                        const std::vector<std::pair<UINT, std::vector<float>>>& constants = {}) {
    std::string messages;
    std::vector<DWORD> code = Compile("ps.hlsl", hlsl, "main", profile, &messages);
    EXPECT_FALSE(code.empty()) << messages;
    // EXPECT_FALSE lets the function run on after a failure, so this return keeps an empty stream
    // away from CreatePixelShader.
    if (code.empty()) return 0;
    IDirect3DPixelShader9* shader = nullptr;
    EXPECT_EQ(device_->CreatePixelShader(code.data(), &shader), D3D_OK);
    if (!shader) return 0;
    // The count of 1 is in registers, so each vector must hold four floats.
    for (const auto& c : constants) device_->SetPixelShaderConstantF(c.first, c.second.data(), 1);
    device_->SetPixelShader(shader);
    // Starting from black means that a quad which does not reach the pixel reads as 0 and not as
    // the colour of an earlier draw.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawFullQuad(0xFFFFFFFF);
    device_->SetPixelShader(nullptr);
    shader->Release();
    // Alpha is masked off, so the expected colours are plain 0xRRGGBB.
    return ReadPixel(x, y) & 0xFFFFFF;
  }

  // No technique is selected and only pass 0 is drawn, so a source should put what it tests in the
  // first pass of its only technique.
  DWORD DrawEffect(const std::string& source) {
    std::string path = WriteScratchFile("effect.fx", source);
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors);
    std::string messages = BufferText(errors);
    EXPECT_EQ(hr, D3D_OK) << messages;
    if (FAILED(hr)) return 0;
    // Depth is cleared to 1, so the quad at depth 0.5 passes a less-or-equal depth test.
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    // The corners span -1 to 1, which covers the target when positions pass through unchanged. The
    // blue diffuse colour shows where a result came from: it turns red through a .bgra swizzle,
    // and a vertex shader that writes its own green must replace it.
    ColorVertex quad[4] = {{-1, 1, 0.5f, 0xFF0000FF}, {1, 1, 0.5f, 0xFF0000FF}, {-1, -1, 0.5f, 0xFF0000FF},
                           {1, -1, 0.5f, 0xFF0000FF}};
    device_->SetFVF(kColorFVF);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColorVertex));
    effect->EndPass();
    effect->End();
    effect->Release();
    return ReadPixel(3, 3) & 0xFFFFFF;
  }
};

// The fmod case tells truncation from flooring: fmod(-1.5, 1) is -0.5, negated 0.5 or 0x80, while
// a floored modulo would give 0.5, negated and clamped to 0.
TEST_F(EffectTranslationTest, PixelShadersComputeAsDirect3D9Does) {
  struct Case {
    const char* Name;
    const char* Source;
    const char* Profile;
    DWORD Expected;
  } cases[] = {
      {"fmod keeps the sign of x", "float4 main() : COLOR { return float4(-fmod(-1.5, 1.0), 0, 0, 1); }", "ps_2_0",
       0x800000},
      {"swizzle of a literal", "float4 main() : COLOR { return 1.xxxx * 0.25; }", "ps_2_0", 0x404040},
      {"VPOS counts pixels from the top left", "float4 main(float2 p : VPOS) : COLOR { return float4(p / 8, 0, 1); }",
       "ps_3_0", 0x40A000},
      {"saturate and lerp", "float4 main() : COLOR { return float4(saturate(2.0), lerp(0.0, 0.5, 0.5), 0, 1); }",
       "ps_2_0", 0xFF4000},
  };
  // Pixel (2, 5) is off the diagonal and off centre, so swapped or flipped axes show: VPOS / 8 is
  // (0.25, 0.625), about 0x40 and 0xA0, whereas counting rows from the bottom would give 0.25 for
  // green. The tolerance of 1 absorbs rounding.
  for (const Case& c : cases) EXPECT_TRUE(ColorNear(DrawPixelShader(c.Source, c.Profile, 2, 5), c.Expected, 1)) << c.Name;
}

TEST_F(EffectTranslationTest, GlobalsTakeTheRegistersDirect3DAssigns) {
  // A is bound to c3; Unused takes no register; C, the first other global in use, gets c0.
  DWORD pixel = DrawPixelShader("float4 A : register(c3); float4 Unused; float4 C;\n"
                                "float4 main() : COLOR { return A + C; }",
                                "ps_2_0", 1, 1, {{3, {0.25f, 0, 0, 0}}, {0, {0.5f, 0, 0, 1}}});
  // Red needs both constants: 0.25 + 0.5 = 0.75, and 0.75 * 255 is about 0xBF.
  EXPECT_TRUE(ColorNear(pixel, 0xBF0000, 1));
}

TEST_F(EffectTranslationTest, MatrixRegistersHoldColumnsByDefaultAndRowsWhenRowMajor) {
  // mul((1,0,0,0), M) is row 0 of M. The registers are chosen so that only the right reading gives (0.25, 0.5, 0):
  // column-major, row 0 is (c0.x, c1.x, c2.x, c3.x); row-major, it is c4.
  std::vector<std::pair<UINT, std::vector<float>>> registers = {
      {0, {0.25f, 1, 1, 1}}, {1, {0.5f, 1, 1, 1}}, {2, {0, 1, 1, 1}}, {3, {1, 1, 1, 1}}, {4, {0.25f, 0.5f, 0, 1}}};
  const char* declarations[] = {"float4x4 M;", "float4 Pad : register(c0); row_major float4x4 M : register(c4);"};
  // Both declarations run against the same five registers, so only the storage order and the
  // binding differ between the draws.
  for (const char* declaration : declarations) {
    std::string source = std::string(declaration) + "\nfloat4 main() : COLOR { return mul(float4(1, 0, 0, 0), M); }";
    // The expected colour is (0.25, 0.5, 0). Reading c0 as a row in the first case would give
    // (0.25, 1, 1), or 0x40FFFF.
    EXPECT_TRUE(ColorNear(DrawPixelShader(source, "ps_2_0", 1, 1, registers), 0x408000, 1)) << declaration;
  }
}

// Arguments of a compile expression are matched to the uniform parameters alone: PS(0.25) skips
// the COLOR0 input and sets k, giving 0x40, while g keeps its default 0.75, giving 0xBF. In the
// array case t[1] follows t[0] from TEXCOORD0 to TEXCOORD1, so the pixel shader reads green 0.5.
TEST_F(EffectTranslationTest, EffectPassesMeetTheFixedFunctionStagesBySemantic) {
  struct Case {
    const char* Name;
    const char* Source;
    DWORD Expected;
  } cases[] = {
      {"compile arguments bind uniform parameters",
       "float4 PS(uniform float k, uniform float2 gb) : COLOR { return float4(k, gb, 1); }\n"
       "technique { pass { PixelShader = compile ps_2_0 PS(0.5, float2(0.25, 1)); } }",
       0x8040FF},
      {"a uniform parameter without an argument takes its default",
       "float4 PS(float4 c : COLOR0, uniform float k = 0.5, uniform float g = 0.75) : COLOR { return float4(k, g, 0, 1); }\n"
       "technique { pass { PixelShader = compile ps_2_0 PS(0.25); } }",
       0x40BF00},
      {"initial values reach globals whose names are GLSL keywords",
       "float output = 0.5; const float filter = 0.25; static const float3 weights = {1, 2, 4};\n"
       "float4 PS() : COLOR { return float4(output, filter * weights.y, 0, 1); }\n"
       "technique { pass { PixelShader = compile ps_2_0 PS(); } }",
       0x808000},
      {"a pixel input the vertex shader does not write reads 0",
       "float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
       "float4 PS(float4 t : TEXCOORD3) : COLOR { return t + float4(0.25, 0, 0, 1); }\n"
       "technique { pass { VertexShader = compile vs_2_0 VS(); PixelShader = compile ps_2_0 PS(); } }",
       0x400000},
      {"an output array takes consecutive semantics",
       "struct V { float4 p : POSITION; float4 t[2] : TEXCOORD0; };\n"
       "V VS(float4 p : POSITION) { V o; o.p = p; o.t[0] = 1; o.t[1] = float4(0, 0.5, 0, 1); return o; }\n"
       "float4 PS(float4 second : TEXCOORD1) : COLOR { return second; }\n"
       "technique { pass { VertexShader = compile vs_3_0 VS(); PixelShader = compile ps_3_0 PS(); } }",
       0x008000},
      {"a vertex shader alone feeds the fixed-function pixel stages",
       "void VS(float4 p : POSITION, out float4 o : POSITION, out float4 c : COLOR0) { o = p; c = float4(0, 1, 0, 1); }\n"
       "technique { pass { VertexShader = compile vs_1_1 VS(); PixelShader = NULL; } }",
       0x00FF00},
      {"a pixel shader alone reads the fixed-function diffuse colour",
       "float4 PS(float4 c : COLOR0) : COLOR { return c.bgra; }\n"
       "technique { pass { PixelShader = compile ps_2_0 PS(); } }",
       0xFF0000},
  };
  for (const Case& c : cases) EXPECT_TRUE(ColorNear(DrawEffect(c.Source), c.Expected, 1)) << c.Name;
}

TEST_F(EffectTranslationTest, CompileFailuresNameFileAndLine) {
  struct Case {
    std::string Source;
    const char* Entry;
    const char* Profile;
    const char* Message;
  } cases[] = {
      {"float4 main() : COLOR\n{\n  return undefinedThing;\n}\n", "main", "ps_2_0", "bad.hlsl(3): error:"},
      {"float4 main() : COLOR { return 1; }\n", "missing", "ps_2_0", "shader function 'missing' not found"},
      {"float4 main() : COLOR { return 1; }\n", "main", "ps_4_0", "profile 'ps_4_0' is not supported"},
      {"float4 main() : COLOR { return 1; \n", "main", "ps_2_0", "bad.hlsl(1): error:"},
      {"float4 main() : COLOR\n{\n  return " + std::string(20000, '(') + "1" + std::string(20000, ')') + ";\n}\n", "main",
       "ps_2_0", "bad.hlsl(3): error: brackets nested too deeply"},
  };
  for (const Case& c : cases) {
    std::string messages;
    EXPECT_TRUE(Compile("bad.hlsl", c.Source, c.Entry, c.Profile, &messages).empty()) << c.Source;
    // A substring search leaves room for the scratch folder's path before the file name and for
    // further text after the message.
    EXPECT_NE(messages.find(c.Message), std::string::npos) << messages;
  }
}

// Nothing is drawn and no cube texture is bound; the test shows only that the translation succeeds
// and that the device accepts its result.
TEST_F(EffectTranslationTest, TexCubeProjAndFaceCompileForTheDevice) {
  std::string messages;
  std::vector<DWORD> code = Compile("cube.hlsl",
                                    "samplerCUBE Sky;\n"
                                    "float4 main(float4 t : TEXCOORD0, float face : VFACE) : COLOR {\n"
                                    "  return texCUBEproj(Sky, t) * face;\n}\n",
                                    "main", "ps_3_0", &messages);
  // A fatal check, because the stream's data is handed to the device next.
  ASSERT_FALSE(code.empty()) << messages;
  IDirect3DPixelShader9* shader = nullptr;
  EXPECT_EQ(device_->CreatePixelShader(code.data(), &shader), D3D_OK);
  if (shader) shader->Release();
}

} // namespace
