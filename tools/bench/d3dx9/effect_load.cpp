// Effect loading: a set of effect files (the first 20 by name) loaded with an empty translation cache (cold) and
// again with the cache filled (warm, as at a show's second start), against the reference of preprocessing and
// parsing the same files in the same run; and cold loads of files prepared together (effect_preparation.h, their
// shaders translated in one batch) against cold loads one after another, alternating, each with an empty cache.
// Usage: bench_effect_load [FOLDER] (default: the test corpus of the source tree, $VEXA_SOURCE_DIR or the one
// this program was built from).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/effect_parser.h"
#include "platform/d3dx9/effect_preparation.h"
#include "platform/d3dx9/translation_cache.h"
#include "tools/bench/d3dx9/headless_device.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Loads every file; the number that loaded.
int LoadAll(IDirect3DDevice9* device, const std::vector<std::string>& files) {
  int loaded = 0;
  for (const std::string& file : files) {
    ID3DXEffect* effect = nullptr;
    if (SUCCEEDED(D3DXCreateEffectFromFileA(device, file.c_str(), nullptr, nullptr, 0, nullptr, &effect, nullptr))) {
      ++loaded;
      effect->Release();
    }
  }
  return loaded;
}

double ParseAll(const std::vector<std::string>& files) {
  Clock::time_point start = Clock::now();
  for (const std::string& file : files) {
    std::string text;
    ReadSourceFile(file, text);
    EffectModel model;
    std::string messages;
    ParseEffect(PreprocessSource(text, file, {}), model, messages);
  }
  return Seconds(start);
}

// Seconds of cold loads, into an empty cache folder of its own: prepared together first, or one after another.
double ColdLoad(IDirect3DDevice9* device, const std::vector<std::string>& files, const std::string& cache,
                bool prepared) {
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  Clock::time_point start = Clock::now();
  if (prepared) {
    for (const std::string& file : files) PrepareEffectFile(file);
    TranslatePreparedEffects();
  }
  LoadAll(device, files);
  return Seconds(start);
}

} // namespace

int main(int argc, char** argv) {
  const char* root = std::getenv("VEXA_SOURCE_DIR");
  std::string folder = argc > 1 ? argv[1] : std::string(root ? root : VEXA_SOURCE_ROOT) + "/tests/platform/d3dx9/shaders/corpus";
  constexpr size_t kSetSize = 20;
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".fx") files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  if (files.size() > kSetSize) files.resize(kSetSize);
  if (files.empty()) {
    std::fprintf(stderr, "bench_effect_load: no .fx files in %s\n", folder.c_str());
    return 1;
  }
  std::string cache = (std::filesystem::temp_directory_path() / ("vexa-bench-cache-" + std::to_string(getpid()))).string();
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);

  IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
  IDirect3DDevice9* device = CreateHeadlessDevice(d3d);
  if (!device) {
    std::fprintf(stderr, "bench_effect_load: no device\n");
    return 1;
  }
  // Repeated so that the reference is long enough to measure; it is reported per pass over the files.
  constexpr int kParseRepeats = 20;
  double parse = 0;
  for (int i = 0; i < kParseRepeats; ++i) parse += ParseAll(files);
  parse /= kParseRepeats;

  Clock::time_point start = Clock::now();
  int loaded = LoadAll(device, files);
  double cold = Seconds(start);
  size_t translations = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TranslationCacheDirectory()))
    translations += entry.path().extension() == ".glsl-cache";
  start = Clock::now();
  LoadAll(device, files);
  double warm = Seconds(start);

  // Two rounds, so that both ways meet translator processes already started.
  double oneByOne = 0, together = 0;
  for (int round = 0; round < 2; ++round) {
    oneByOne += ColdLoad(device, files, cache + "-serial" + std::to_string(round), false);
    together += ColdLoad(device, files, cache + "-together" + std::to_string(round), true);
  }

  std::printf("files: %zu\n", files.size());
  std::printf("files_loaded: %d\n", loaded);
  std::printf("translations: %zu\n", translations);
  std::printf("reference_parse_ms: %.3f\n", parse * 1000);
  std::printf("cold_load_vs_parse: %.1f\n", cold / parse);
  std::printf("warm_load_vs_parse: %.1f\n", warm / parse);
  std::printf("warm_speedup_vs_cold: %.2f\n", cold / warm);
  std::printf("translations_per_second: %.1f\n", translations / cold);
  std::printf("translation_vs_file_parse: %.1f\n", (cold / translations) / (parse / files.size()));
  std::printf("cold_prepared_together_vs_one_by_one: %.2f\n", together / oneByOne);

  device->Release();
  d3d->Release();
  for (const std::string suffix : {"", "-serial0", "-serial1", "-together0", "-together1"})
    std::filesystem::remove_all(cache + suffix, error);
  return 0;
}
