// A translator that crashes or hangs on a shader (made to, through the workers' test hook, or on a shader that
// really crashes it) costs that shader only: its technique is invalid with an error naming file and line, the
// rest of the effect loads and draws, and later translations still work.
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/d3dx9/translation_cache.h"
#include "tests/platform/d3d9/d3d9_test_support.h"
#include "tests/platform/d3dx9/effect_test_support.h"

namespace {

const char kTwoTechniques[] =
    "float4 FragilePS() : COLOR { return float4(1, 0, 0, 1); }\n"
    "float4 SturdyPS() : COLOR { return float4(0, 1, 0, 1); }\n"
    "technique Fragile\n"
    "{\n"
    "  pass { PixelShader = compile ps_2_0 FragilePS(); }\n"
    "}\n"
    "technique Sturdy { pass { PixelShader = compile ps_2_0 SturdyPS(); } }\n";

class EffectIsolationTest : public DeviceTest {
 protected:
  void SetUp() override {
    TestCacheDirectory();
    CreateDevice(8, 8);
  }
  void TearDown() override {
    unsetenv("VEXA_TRANSLATOR_FAULT");
    unsetenv("VEXA_TRANSLATOR_TIMEOUT");
    DeviceTest::TearDown();
  }
};

TEST_F(EffectIsolationTest, ATranslatorCrashOrHangFailsOnlyThatShader) {
  struct Case {
    const char* Fault;
    const char* Message;
  } cases[] = {
      {"crash:FragilePS", "isolation.fx(5): error: the shader translator crashed (SIGSEGV) on this shader"},
      {"hang:FragilePS", "isolation.fx(5): error: the shader translator did not finish within 2 s on this shader"},
  };
  // The sources differ per case so that neither is answered from the translation cache.
  int round = 0;
  for (const Case& c : cases) {
    setenv("VEXA_TRANSLATOR_FAULT", c.Fault, 1);
    setenv("VEXA_TRANSLATOR_TIMEOUT", "2", 1);
    std::string path = WriteScratchFile("isolation.fx", kTwoTechniques + std::string("// ") + std::to_string(++round) + "\n");
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors);
    std::string messages = BufferText(errors);
    ASSERT_EQ(hr, D3D_OK) << c.Fault << "\n" << messages;
    EXPECT_NE(messages.find(c.Message), std::string::npos) << messages;
    EXPECT_NE(effect->ValidateTechnique("Fragile"), D3D_OK);
    EXPECT_EQ(effect->ValidateTechnique("Sturdy"), D3D_OK);
    ASSERT_EQ(effect->SetTechnique("Sturdy"), D3D_OK);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    UINT passes = 0;
    effect->Begin(&passes, 0);
    effect->BeginPass(0);
    DrawFullQuad(0xFFFFFFFF);
    effect->EndPass();
    effect->End();
    effect->Release();
    EXPECT_TRUE(ColorNear(ReadPixel(2, 2), 0x00FF00, 1)) << c.Fault;
  }

  // With the hook gone, the shader that took its worker down translates in a fresh one.
  unsetenv("VEXA_TRANSLATOR_FAULT");
  std::string path = WriteScratchFile("isolation.fx", kTwoTechniques);
  ID3DXEffect* effect = nullptr;
  ID3DXBuffer* errors = nullptr;
  ASSERT_EQ(D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors), D3D_OK);
  std::string messages = BufferText(errors);
  EXPECT_EQ(effect->ValidateTechnique("Fragile"), D3D_OK) << messages;
  effect->Release();
}

} // namespace

// Shaders found by fuzzing that crash glslang itself (ps_3_0): a global declared again with another type, a
// one-component vector multiplied by a matrix, a constant array whose size is cut off, an entry parameter with
// a type and no name, an out-array parameter whose size is garbled, a float3 multiplied by a 2 x 2 matrix. Each
// translation fails with the worker's crash as its error, and the next shader translates as before. The finding
// spelled float1 no longer reaches glslang's crash, float1 being a scalar: it is an ordinary compile error.
TEST(TranslatorCrashTest, AShaderThatCrashesGlslangFailsWithThatReason) {
  TestCacheDirectory();
  const char* root = std::getenv("VEXA_SOURCE_DIR");
  for (const char* finding :
       {"glslang_redeclared_global_ps_3_0.hlsl", "glslang_mul_vector1_by_matrix_ps_3_0.hlsl",
        "glslang_unsized_const_array_ps_3_0.hlsl", "glslang_parameter_without_name_ps_3_0.hlsl",
        "glslang_broken_out_array_parameter_ps_3_0.hlsl", "glslang_mul_float3_by_2x2_matrix_ps_3_0.hlsl"}) {
    SCOPED_TRACE(finding);
    std::ifstream file(std::string(root ? root : ".") + "/tools/fuzz/findings/" + finding, std::ios::binary);
    HlslTranslationRequest fragile;
    fragile.Source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    ASSERT_FALSE(fragile.Source.empty());
    fragile.Profile = "ps_3_0";
    fragile.Entry = "main";
    HlslTranslation translation;
    std::vector<HlslDiagnostic> diagnostics;
    EXPECT_FALSE(TranslateHlslCached(fragile, translation, diagnostics));
    std::string messages;
    for (const HlslDiagnostic& d : diagnostics) messages += d.Message + "\n";
    EXPECT_NE(messages.find("error: the shader translator crashed (SIG"), std::string::npos) << messages;

    HlslTranslationRequest sturdy;
    sturdy.Source = "float4 main() : COLOR { return float4(0, 1, 0, 1); }\n";
    sturdy.Profile = "ps_3_0";
    sturdy.Entry = "main";
    diagnostics.clear();
    EXPECT_TRUE(TranslateHlslCached(sturdy, translation, diagnostics));
  }
  std::ifstream file(std::string(root ? root : ".") + "/tools/fuzz/findings/glslang_mul_float1_by_matrix_ps_3_0.hlsl",
                     std::ios::binary);
  HlslTranslationRequest scalar;
  scalar.Source.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  ASSERT_FALSE(scalar.Source.empty());
  scalar.Profile = "ps_3_0";
  scalar.Entry = "main";
  HlslTranslation translation;
  std::vector<HlslDiagnostic> diagnostics;
  EXPECT_FALSE(TranslateHlslCached(scalar, translation, diagnostics));
  ASSERT_FALSE(diagnostics.empty());
  EXPECT_EQ(diagnostics[0].Message.find("crashed"), std::string::npos) << diagnostics[0].Message;
}
