// Effect files prepared ahead of their loads: translated together, and loaded exactly as without preparation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3dx9/effect_preparation.h"
#include "tests/platform/d3dx9/effect_device_test.h"
#include "tests/support/scratch.h"

namespace {

// An effect whose one technique is named `technique` and whose pixel shader returns `colour`.
std::string EffectText(const std::string& technique, const std::string& colour, const std::string& extraState = "") {
  return "float4 PS() : COLOR { return " + colour + "; }\ntechnique " + technique + " { pass { " + extraState +
         "PixelShader = compile ps_2_0 PS(); } }\n";
}

void Write(const std::filesystem::path& path, const std::string& text) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next call reads it. Binary mode keeps line ends as written, and truncation lets a test replace
  // a file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Given an error_code, the iterator reports a missing directory there instead of throwing, and the
// count is then 0.
size_t CacheEntries() {
  std::error_code error;
  size_t count = 0;
  for (std::filesystem::directory_iterator it(TestCacheDirectory(), error), end; !error && it != end; ++it) ++count;
  return count;
}

// The tests name effect files by relative path, so each runs with a fresh scratch folder as the
// current directory.
class EffectPreparationTest : public EffectDeviceTest {
 protected:
  void SetUp() override {
    EffectDeviceTest::SetUp();
    // Saved before the directory changes, or TearDown could not find its way back.
    previous_ = std::filesystem::current_path();
    root_ = ScratchFolder("vexa_prepared_");
    std::filesystem::current_path(root_);
  }
  void TearDown() override {
    // The folder must be left before it is removed, because Windows refuses to delete a process's
    // current directory.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(root_);
    EffectDeviceTest::TearDown();
  }

  // What a load says, and the name of its first technique (empty when it fails).
  std::string Load(const std::string& path, std::string* messages = nullptr) {
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffectFromFileA(device_, path.c_str(), nullptr, nullptr, 0, nullptr, &effect, &errors);
    std::string text = BufferText(errors);
    // Handed out before the failure check, so a caller also gets the messages of a load that
    // returns an empty name.
    if (messages) *messages = text;
    if (FAILED(hr) || !effect) return {};
    D3DXTECHNIQUE_DESC desc{};
    effect->GetTechniqueDesc(effect->GetTechnique(0), &desc);
    // Copied into a string before the Release, since the description's name belongs to the effect.
    std::string name = desc.Name ? desc.Name : "";
    effect->Release();
    return name;
  }

  std::filesystem::path previous_, root_;
};

TEST_F(EffectPreparationTest, PreparedFilesAreTranslatedTogetherAndLoadAsWithoutPreparation) {
  // The three files cover a plain load, one with a warning and one with an include. Their colours
  // differ, so they make three different shaders, which the count of cache entries relies on.
  Write("plain.fx", EffectText("Plain", "float4(0.125, 0.25, 0.375, 1)"));
  Write("warned.fx", EffectText("Warned", "float4(0.25, 0.125, 0.375, 1)", "NoSuchState = 1; "));
  Write("shared/common.fxh", "float4 Shared() { return float4(0.375, 0.25, 0.125, 1); }\n");
  Write("included.fx", "#include \"shared/common.fxh\"\n" + EffectText("Included", "Shared()"));
  const char* const files[] = {"plain.fx", "warned.fx", "included.fx"};

  // The cache can hold entries already, so the growth is checked and not the total.
  const size_t before = CacheEntries();
  for (const char* file : files) PrepareEffectFile(file);
  TranslatePreparedEffects();
  EXPECT_EQ(CacheEntries(), before + 3) << "every shader is translated before any file loads";

  const char* const techniques[] = {"Plain", "Warned", "Included"};
  for (size_t i = 0; i < std::size(files); ++i) {
    std::string prepared, unprepared;
    // The first load uses up the preparation and the second goes without it. Both must give the
    // same technique and the same messages, warnings included.
    EXPECT_EQ(Load(files[i], &prepared), techniques[i]);
    EXPECT_EQ(Load(files[i], &unprepared), techniques[i]) << "the second load is not prepared";
    EXPECT_EQ(prepared, unprepared) << files[i];
  }
  std::string warning;
  // Prepared anew because the loads above consumed the first preparation. This time nothing is
  // translated in between.
  PrepareEffectFile("warned.fx");
  Load("warned.fx", &warning);
  EXPECT_NE(warning.find("warned.fx(2): warning: unknown state 'NoSuchState' ignored"), std::string::npos) << warning;
}

TEST_F(EffectPreparationTest, AFileChangedSincePreparationLoadsAsItIsNow) {
  // The main file renames its technique, or the included file breaks the shader.
  struct Case {
    const char* Changed;
    const char* Text;
    const char* Technique; // empty: the load fails
  } cases[] = {{"changed.fx", "#include \"part.fxh\"\ntechnique Now { pass { PixelShader = compile ps_2_0 PS(); } }\n", "Now"},
               {"part.fxh", "float4 PS() : COLOR { return undefinedName; }\n", ""}};
  for (const Case& c : cases) {
    // Both files are written afresh in each round, which undoes the change made by the previous
    // case.
    Write("part.fxh", "float4 PS() : COLOR { return float4(0.25, 0.5, 0.5, 1); }\n");
    Write("changed.fx", "#include \"part.fxh\"\ntechnique Then { pass { PixelShader = compile ps_2_0 PS(); } }\n");
    PrepareEffectFile("changed.fx");
    TranslatePreparedEffects();
    // Overwriting after translation makes the prepared result stale. In the second case the main
    // file is untouched, so comparing that file alone would miss the change. The name Then in the
    // result would mean the old text was used.
    Write(c.Changed, c.Text);
    std::string messages;
    EXPECT_EQ(Load("changed.fx", &messages), c.Technique) << c.Changed << ": " << messages;
  }
}

// Both folders hold a same.fx, so the name given to the load is identical and the current
// directory is what tells them apart.
TEST_F(EffectPreparationTest, APreparedFileServesOnlyLoadsFromItsFolder) {
  Write("one/same.fx", EffectText("One", "float4(0.125, 0.125, 0.5, 1)"));
  Write("two/same.fx", EffectText("Two", "float4(0.5, 0.125, 0.125, 1)"));
  std::filesystem::current_path(root_ / "one");
  PrepareEffectFile("same.fx");
  TranslatePreparedEffects();
  std::filesystem::current_path(root_ / "two");
  EXPECT_EQ(Load("same.fx"), "Two");
  std::filesystem::current_path(root_ / "one");
  // The load from the other folder must not have disturbed this one: back in the first folder, the
  // name means One again.
  EXPECT_EQ(Load("same.fx"), "One");
}

TEST_F(EffectPreparationTest, AFileThatDoesNotParseIsLeftToItsLoadWhichSaysWhy) {
  Write("broken.fx", "float4 PS() : COLOR { return 1; }\ntechnique T { pass { PixelShader = compile ps_2_0 PS() } \n");
  // Neither call is expected to report anything here, although one file does not parse and the
  // other does not exist. The reason has to come from the load.
  PrepareEffectFile("broken.fx");
  PrepareEffectFile("missing.fx");
  TranslatePreparedEffects();
  std::string broken, missing;
  EXPECT_EQ(Load("broken.fx", &broken), "");
  EXPECT_NE(broken.find("broken.fx("), std::string::npos) << broken;
  EXPECT_EQ(Load("missing.fx", &missing), "");
  // Compared whole and not searched, so a second message left over from the preparation would fail
  // the test.
  EXPECT_EQ(missing, "missing.fx: error: cannot open the file\n");
}

} // namespace
