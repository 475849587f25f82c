// The on-disk translation cache: a second translation is read back, a damaged entry is rewritten.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/d3dx9/translation_cache.h"
#include "tests/platform/d3dx9/effect_test_support.h"
#include "tests/support/scratch.h"

namespace {

// Exercises the translation cache through TranslateHlslCached and the entry file that
// TranslationCachePath names for a request. The tests share one pattern: choose the test cache
// directory, build a request here from an expression, delete any entry left by an earlier run,
// translate, then look at the file. The body becomes part of the source, so different expressions
// get different entries and an undefined name makes the translation fail.
HlslTranslationRequest Request(const std::string& body) {
  HlslTranslationRequest r;
  r.Source = "float4 Tint;\nfloat4 main(float2 uv : TEXCOORD0) : COLOR { return Tint * " + body + "; }\n";
  r.Entry = "main";
  r.Profile = "ps_2_0";
  return r;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the caller reads it.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(EffectCacheTest, SecondTranslationComesFromTheCache) {
  std::string directory = TestCacheDirectory();
  HlslTranslationRequest request = Request("uv.x");
  std::string path = TranslationCachePath(request);
  // Stops the test before it deletes anything outside the test directory.
  ASSERT_EQ(path.rfind(directory, 0), 0u) << path;
  std::filesystem::remove(path);

  HlslTranslation first;
  std::vector<HlslDiagnostic> diagnostics;
  ASSERT_TRUE(TranslateHlslCached(request, first, diagnostics));
  std::string entry = ReadText(path);
  ASSERT_FALSE(entry.empty());

  // An entry that is used is not written again: an old time stamp survives the second translation.
  auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  // A year-old stamp makes any rewrite obvious, since that would set the present time.
  std::filesystem::last_write_time(path, old);
  HlslTranslation second;
  ASSERT_TRUE(TranslateHlslCached(request, second, diagnostics));
  EXPECT_EQ(std::filesystem::last_write_time(path), old);
  EXPECT_EQ(second.Code.Glsl, first.Code.Glsl);
  EXPECT_EQ(second.Constants.size(), first.Constants.size());

  // Another source is another entry.
  EXPECT_NE(TranslationCachePath(Request("uv.y")), path);
}

TEST(EffectCacheTest, DamagedEntriesAreIgnoredAndRewritten) {
  TestCacheDirectory();
  HlslTranslationRequest request = Request("uv.y * 2");
  std::string path = TranslationCachePath(request);
  std::filesystem::remove(path);
  HlslTranslation fresh;
  std::vector<HlslDiagnostic> diagnostics;
  ASSERT_TRUE(TranslateHlslCached(request, fresh, diagnostics));
  const std::string good = ReadText(path);

  std::string flipped = good;
  // Changes four bits of one middle byte and keeps the length, so a size check alone would not
  // notice.
  flipped[flipped.size() / 2] ^= 0x5A;
  const std::string damages[] = {good.substr(0, good.size() / 2), good.substr(0, 3), std::string(good.size(), '\xFF'),
                                 flipped, good + "tail"};
  for (const std::string& damage : damages) {
    WriteFile(path, damage);
    HlslTranslation result;
    ASSERT_TRUE(TranslateHlslCached(request, result, diagnostics));
    EXPECT_EQ(result.Code.Glsl, fresh.Code.Glsl);
    // Comparing with the first entry byte for byte also requires that the same request always
    // produces the same file.
    EXPECT_EQ(ReadText(path), good) << "entry written anew";
  }
}

TEST(EffectCacheTest, FailedTranslationsAreNotStored) {
  TestCacheDirectory();
  HlslTranslationRequest request = Request("undefinedName");
  // A leftover entry would make the final existence check fail for the wrong reason.
  std::filesystem::remove(TranslationCachePath(request));
  HlslTranslation result;
  std::vector<HlslDiagnostic> diagnostics;
  EXPECT_FALSE(TranslateHlslCached(request, result, diagnostics));
  EXPECT_FALSE(diagnostics.empty());
  EXPECT_FALSE(std::filesystem::exists(TranslationCachePath(request)));
}

} // namespace
