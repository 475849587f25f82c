// A corpus of effects written as show authors write them (SAS annotations, post-processing chains, lighting,
// includes, shader model 1 to 3, fixed-function passes): each loads with its techniques valid on the device.
#include <algorithm>
#include <filesystem>

#include "tests/platform/d3d9/d3d9_test_support.h"
#include "platform/d3dx9/effect_preprocessor.h"
#include "tests/platform/d3dx9/effect_test_support.h"

namespace {

// Loads effect files through D3DXCreateEffectFromFileA on a small device and checks the outcome
// for whole and for cut-off sources. CorpusFiles supplies the whole ones, whose techniques are
// validated one by one; the cut ones are written to a scratch file first. SetUp picks the test
// cache directory before the device is created and any effect is translated.
class EffectCorpusTest : public DeviceTest {
 protected:
  void SetUp() override {
    TestCacheDirectory();
    CreateDevice(16, 16);
  }

  static std::vector<std::string> CorpusFiles() {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(ShaderFixture("corpus")))
      if (entry.path().extension() == ".fx") files.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes runs and their failure output repeatable.
    std::sort(files.begin(), files.end());
    return files;
  }
};

TEST_F(EffectCorpusTest, EveryTechniqueWithoutAssemblyIsValid) {
  std::vector<std::string> files = CorpusFiles();
  // Guards against a missing or emptied corpus, with which the loop below would check little or
  // nothing.
  ASSERT_GE(files.size(), 20u);
  for (const std::string& file : files) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, file.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors);
    std::string messages = BufferText(errors);
    ASSERT_EQ(hr, D3D_OK) << file << "\n" << messages;
    D3DXEFFECT_DESC desc{};
    effect->GetDesc(&desc);
    for (UINT t = 0; t < desc.Techniques; ++t) {
      D3DXHANDLE technique = effect->GetTechnique(t);
      D3DXTECHNIQUE_DESC techniqueDesc{};
      effect->GetTechniqueDesc(technique, &techniqueDesc);
      bool assembly = std::string(techniqueDesc.Name) == "Assembly";
      // Works in both directions: a technique named Assembly must be rejected and any other
      // accepted. The effect as a whole still loads when one of its techniques is invalid.
      EXPECT_EQ(effect->ValidateTechnique(technique) == D3D_OK, !assembly)
          << file << " technique " << techniqueDesc.Name << "\n" << messages;
    }
    effect->Release();
  }
}

TEST_F(EffectCorpusTest, TruncatedEffectsFailWithAMessageOrLoad) {
  for (const char* name : {"sas_blinn.fx", "multi_light.fx", "stencil_shadow.fx"}) {
    std::string text;
    ASSERT_TRUE(ReadSourceFile(ShaderFixture(std::string("corpus/") + name), text));
    for (size_t part = 1; part < 8; ++part) {
      // Cuts at one to seven eighths of the text; 800 bytes would give 100, 200 and so on up to
      // 700. The same scratch name is used each time.
      std::string path = WriteScratchFile("truncated.fx", text.substr(0, text.size() * part / 8));
      ID3DXEffect* effect = nullptr;
      ID3DXBuffer* errors = nullptr;
      HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors);
      std::string messages = BufferText(errors);
      // Either outcome is allowed, since a cut may fall where the remaining text is still a
      // complete effect. A failure must leave no effect behind and name the file.
      if (FAILED(hr)) {
        EXPECT_EQ(effect, nullptr);
        EXPECT_NE(messages.find("truncated.fx"), std::string::npos) << name << " cut at " << part << "/8";
      } else {
        effect->Release();
      }
    }
  }
}

} // namespace
