// Hot reload of a shader: the time from saving an effect file to the end of the first frame drawn with it, through
// the file watcher as a windowed show uses it, with a source never translated before (cold) and with one the
// translation cache holds (warm), against the reference of one frame of the same show in the same run.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/demo.h"
#include "core/run_options.h"
#include "render/resource_pool.h"
#include "render/shader.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRounds = 10;

double Milliseconds(Clock::time_point since) {
  return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

std::string Tint(int shade) {
  return "float4 Tint(float2 uv : TEXCOORD0) : COLOR0 { return float4(" + std::to_string(shade) +
         " / 255.0, uv.x, uv.y, 1); }\n"
         "technique Tint { pass P { PixelShader = compile ps_2_0 Tint(); } }\n";
}

void Frame(CDemo& demo) {
  demo.Update();
  demo.Render();
}

// The pooled shader made from the show's tint.fx.
CShader* TintShader() {
  for (CShader* shader : g_Pool->Shaders)
    if (shader->FileName && std::string(shader->FileName) == "tint.fx") return shader;
  return nullptr;
}

// Saves the shader, then plays frames until one has been drawn with the new effect; its time in milliseconds.
double SaveToFrame(CDemo& demo, const fs::path& file, const std::string& text) {
  CShader* shader = TintShader();
  const ID3DXEffect* before = shader->Effect;
  const Clock::time_point saved = Clock::now();
  Write(file, text);
  while (shader->Effect == before) {
    if (Milliseconds(saved) > 10000) return -1;
    Frame(demo);
  }
  Frame(demo);
  return Milliseconds(saved);
}

} // namespace

int main() {
  const fs::path show = fs::temp_directory_path() / ("vexa-bench-reload-" + std::to_string(getpid()));
  setenv("XDG_CACHE_HOME", (show / "cache").c_str(), 1);
  Write(show / "Layouts/tinted.xml", "<layer><effect fxclass=\"FXColor\"/><filter name=\"tint.xml\"/></layer>");
  Write(show / "filters/tint.xml", "<filter filterclass=\"FilterShader\"><shader>tint.fx</shader></filter>");
  Write(show / "filters/tint.fx", Tint(0));
  Write(show / "demo.lua", "CInit(1000, 0, 1)\nCAddEvent(0, 0, CLoadFX('tinted.xml'), 0)\n");
  fs::current_path(show);

  g_Run.Headless = true;
  g_Run.Fps = 60;
  CDemo demo;
  if (!demo.Init(nullptr) || !TintShader() || !demo.Reloader.Watch()) {
    std::fprintf(stderr, "bench_shader_reload: the show did not start\n");
    return 1;
  }
  demo.Watching = true;
  demo.Start();
  for (int i = 0; i < 30; ++i) Frame(demo);

  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 60; ++i) Frame(demo);
  const double frame = Milliseconds(start) / 60;

  double cold = 0, warm = 0;
  for (int round = 1; round <= kRounds; ++round) cold += SaveToFrame(demo, show / "filters/tint.fx", Tint(round));
  for (int round = 1; round <= kRounds; ++round) warm += SaveToFrame(demo, show / "filters/tint.fx", Tint(round));
  cold /= kRounds;
  warm /= kRounds;

  std::printf("reference_frame_ms: %.3f\n", frame);
  std::printf("cold_save_to_frame_ms: %.1f\n", cold);
  std::printf("warm_save_to_frame_ms: %.1f\n", warm);
  std::printf("cold_save_to_frame_vs_frame: %.1f\n", cold / frame);
  std::printf("warm_save_to_frame_vs_frame: %.1f\n", warm / frame);
  demo.Shutdown();
  std::error_code error;
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(show, error);
  return 0;
}
