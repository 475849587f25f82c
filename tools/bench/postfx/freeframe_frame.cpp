// bench_freeframe_frame: what a FreeFrame filter costs per frame, split into its parts (read-back of the layer
// into system memory, the plug-in call, upload of the result), at frame sizes 256 x 256, 640 x 480 and
// 1280 x 720, each for a layer of the frame's size on a 640 x 480 back buffer, with the plug-in in a worker
// process and in the player's own process. The references, measured in the same run, are the plain filter
// drawing the same layer and, for the worker, the plug-in in process; each is timed in rounds taken in turn, the
// fastest round kept. The plug-in inverts its frame (one pass over the pixels).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/display_settings.h"
#include "base/log.h"
#include "fx/fx.h"
#include "postfx/filter.h"
#include "postfx/filter_factory.h"
#include "postfx/filter_freeframe.h"
#include "postfx/freeframe_plugin.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

constexpr int kFrames = 100;
constexpr int kRounds = 5;
constexpr int kWidth = 640, kHeight = 480;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// Waits for the GPU by reading the back buffer, so that a frame's time includes its drawing.
void Finish() {
  IDirect3DSurface9* copy = nullptr;
  g_Renderer.Device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  g_Renderer.Device->GetRenderTargetData(g_Renderer.BackBuffer, copy);
  copy->Release();
}

// Milliseconds per frame of whole draws through filter, the wait for the GPU included.
double DrawMs(CFilter* filter, const TFXTargetInfo& info) {
  const Clock::time_point start = Clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    g_Renderer.BeginScene();
    filter->Draw(&g_Renderer, &info, 1.0f);
    g_Renderer.EndScene();
    Finish();
  }
  return Milliseconds(Clock::now() - start) / kFrames;
}

struct TParts {
  double ReadBack = 0, PluginCall = 0, Upload = 0;
};

TParts PartsMs(CFilterFreeframe* filter, const TFXTargetInfo& info) {
  TParts parts;
  for (int frame = 0; frame < kFrames; ++frame) {
    Finish(); // nothing of the last frame left pending on the GPU
    const Clock::time_point t0 = Clock::now();
    filter->ReadBackFrame(&info);
    const Clock::time_point t1 = Clock::now();
    filter->ProcessFrame();
    const Clock::time_point t2 = Clock::now();
    // llvmpipe copies an uploaded surface during the call.
    filter->UploadFrame();
    const Clock::time_point t3 = Clock::now();
    parts.ReadBack += Milliseconds(t1 - t0);
    parts.PluginCall += Milliseconds(t2 - t1);
    parts.Upload += Milliseconds(t3 - t2);
  }
  parts.ReadBack /= kFrames;
  parts.PluginCall /= kFrames;
  parts.Upload /= kFrames;
  return parts;
}

} // namespace

int main() {
  // Runs beside the plug-in it measures, which is built next to it: that is where filters are looked up.
  std::error_code error;
  std::filesystem::current_path(std::filesystem::read_symlink("/proc/self/exe", error).parent_path(), error);
  LogOpen(LOG_DEBUGGER, nullptr);
  TDisplaySettings settings;
  settings.Width = kWidth;
  settings.Height = kHeight;
  settings.FullScreen = 0;
  if (!g_Renderer.Init(&settings, nullptr)) {
    std::fprintf(stderr, "bench_freeframe_frame: no headless device\n");
    return 1;
  }
  const struct {
    int Width, Height;
  } sizes[] = {{256, 256}, {640, 480}, {1280, 720}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.Width) + "x" + std::to_string(size.Height);
    TFXTargetInfo info;
    info.Target = g_Pool->CreateTexture(size.Width, size.Height, D3DFMT_A8R8G8B8, false, true, false, 0);
    g_Renderer.Device->ColorFill(g_Pool->GetTexture(info.Target)->Surface, nullptr, 0xFF336699);
    g_Renderer.SetRenderTarget(-1);
    g_Renderer.ApplyDefaultStates();

    std::unique_ptr<CFilter> plain(CreateFilter("none"));
    DrawMs(plain.get(), info); // warm-up: programs compiled
    double plainMs = 1e30;
    for (int round = 0; round < kRounds; ++round) plainMs = std::min(plainMs, DrawMs(plain.get(), info));
    std::printf("plain_filter_%s_ms_per_frame: %.3f\n", name.c_str(), plainMs);

    const std::string xml = "<filter filterclass=\"FilterFreeframe\"><plugin>bench_ff_invert.dll</plugin><width>" +
                            std::to_string(size.Width) + "</width><height>" + std::to_string(size.Height) +
                            "</height></filter>";
    if (std::FILE* file = std::fopen("bench_freeframe.xml", "w")) {
      std::fputs(xml.c_str(), file);
      std::fclose(file);
    }
    std::unique_ptr<CFilter> filters[2]; // worker, in process
    for (bool inProcess : {false, true}) {
      g_FreeframeHosting.InProcess = inProcess;
      filters[inProcess].reset(CreateFilter("bench_freeframe.xml"));
      if (!dynamic_cast<CFilterFreeframe*>(filters[inProcess].get())) {
        std::fprintf(stderr, "bench_freeframe_frame: the plug-in did not load (run from the bench's build folder)\n");
        return 1;
      }
      DrawMs(filters[inProcess].get(), info); // warm-up
    }
    // Rounds of each in turn, the fastest kept: on a shared machine the slow rounds are other people's work.
    double msPerFrame[2] = {1e30, 1e30};
    for (int round = 0; round < kRounds; ++round)
      for (bool inProcess : {false, true})
        msPerFrame[inProcess] = std::min(msPerFrame[inProcess], DrawMs(filters[inProcess].get(), info));
    for (bool inProcess : {false, true}) {
      const std::string label = "freeframe_" + name + (inProcess ? "_in_process" : "_worker");
      const TParts parts = PartsMs(dynamic_cast<CFilterFreeframe*>(filters[inProcess].get()), info);
      std::printf("%s_readback_ms: %.3f\n", label.c_str(), parts.ReadBack);
      std::printf("%s_plugin_call_ms: %.3f\n", label.c_str(), parts.PluginCall);
      std::printf("%s_upload_ms: %.3f\n", label.c_str(), parts.Upload);
      std::printf("%s_ms_per_frame: %.3f\n", label.c_str(), msPerFrame[inProcess]);
      std::printf("%s_vs_plain_ratio: %.2f\n", label.c_str(), msPerFrame[inProcess] / plainMs);
    }
    std::printf("freeframe_%s_worker_vs_in_process_ratio: %.3f\n", name.c_str(), msPerFrame[0] / msPerFrame[1]);
    g_Pool->ReleaseTexture(info.Target);
  }
  std::remove("bench_freeframe.xml");
  g_Renderer.Shutdown();
  return 0;
}
