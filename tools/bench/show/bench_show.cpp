// bench_show: plays a show headless at a fixed clock rate and splits each frame's time into the engine's CPU
// time (timeline, layers, filters, constants), this Direct3D 9 layer's CPU time (draws with their state
// translation and program lookups, clears, copies, uploads, and the GL driver's work on this thread), the time
// spent waiting for OpenGL (inside those calls and to finish the frame) and the time the thread was preempted
// by other work on the machine. Each figure is the median over the frames. The reference measured in the same run is a full-screen textured quad at the same size, so
// `frame_per_fullscreen_quad` says how many screens of fill a frame costs. Also reports the peak memory.
//
// Usage: bench_show [SHOWDIR] [--mode WxH] [--fps N] [--frames N] [--start T]
// (default: the bundled show, 1280x720, 30 fps, 300 frames, from 0)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/demo.h"
#include "core/run_options.h"
#include "platform/d3d9/d3d9_ext.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct FrameSplit {
  double Total = 0, Engine = 0, Layer = 0, Wait = 0, Preempted = 0;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

double ThreadCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One frame: the show's step and drawing, then the wait until OpenGL has drawn it. CPU times are this thread's:
// the engine's is the frame's minus the layer's; waiting for OpenGL is the layer's wall time beyond its CPU time
// plus the final wait; what is left of the wall time is time the thread was preempted outside the layer.
FrameSplit TimeFrame(CDemo& demo, bool& playing) {
  IDirect3DDevice9* device = g_Renderer.Device;
  const D3D9LayerTimes layerBefore = D3D9LayerTime(device);
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadCpuMilliseconds();
  playing = demo.Update();
  if (playing) demo.Render();
  const double cpuDrawn = ThreadCpuMilliseconds();
  const Clock::time_point drawn = Clock::now();
  D3D9Finish(device);
  const Clock::time_point finished = Clock::now();
  const D3D9LayerTimes layerAfter = D3D9LayerTime(device);
  FrameSplit split;
  split.Total = Milliseconds(finished - start);
  split.Layer = static_cast<double>(layerAfter.Cpu - layerBefore.Cpu) / 1e6;
  split.Engine = cpuDrawn - cpuStart - split.Layer;
  split.Wait = static_cast<double>((layerAfter.Wall - layerBefore.Wall) - (layerAfter.Cpu - layerBefore.Cpu)) / 1e6 +
               Milliseconds(finished - drawn);
  split.Preempted = split.Total - split.Engine - split.Layer - split.Wait;
  return split;
}

// Milliseconds of one full-screen quad textured with a screen-sized target, blended, through the renderer.
double FullscreenQuadMilliseconds() {
  const int32_t layer =
      g_Pool->CreateTexture(g_Renderer.ScreenWidth, g_Renderer.ScreenHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
  IDirect3DDevice9* device = g_Renderer.Device;
  constexpr int kQuads = 50;
  std::vector<double> times;
  for (int repetition = 0; repetition < 5; ++repetition) {
    g_Renderer.BeginFrame();
    g_Renderer.BeginScene();
    g_Renderer.ApplyDefaultStates();
    device->SetTexture(0, g_Pool->GetTexture(layer)->Texture);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    D3D9Finish(device);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kQuads; ++i) g_Renderer.DrawFullscreenQuad();
    D3D9Finish(device);
    times.push_back(Milliseconds(Clock::now() - start) / kQuads);
    device->SetTexture(0, nullptr);
    g_Renderer.EndScene();
  }
  return Median(times);
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = {"vexa", VEXA_EXAMPLE, "--headless", "--mode",
                                        "1280x720", "--fps", "30", "--frames", "300"};
  for (int i = 1; i < argc; ++i) {
    if (i == 1 && argv[i][0] != '-')
      arguments[1] = argv[i];
    else
      arguments.push_back(argv[i]);
  }
  std::vector<const char*> options;
  for (const std::string& a : arguments) options.push_back(a.c_str());
  std::string error;
  if (!ParseRunOptions(static_cast<int>(options.size()), options.data(), g_Run, error) || !g_Run.Capture.empty()) {
    std::fprintf(stderr, "bench_show: %s\nusage: bench_show [SHOWDIR] [--mode WxH] [--fps N] [--frames N] [--start T]\n",
                 error.empty() ? "no --capture here" : error.c_str());
    return 2;
  }
  if (chdir(g_Run.ShowDir.c_str()) != 0) {
    std::fprintf(stderr, "bench_show: cannot enter the show folder '%s'\n", g_Run.ShowDir.c_str());
    return 2;
  }

  CDemo demo;
  if (!demo.Init(nullptr)) {
    std::fprintf(stderr, "bench_show: the show did not start\n");
    return 1;
  }
  D3D9StartLayerTiming(g_Renderer.Device);
  demo.Start();
  std::vector<double> total, engine, layer, wait, preempted;
  bool playing = true;
  while (playing && static_cast<long>(total.size()) < g_Run.Frames) {
    FrameSplit split = TimeFrame(demo, playing);
    if (!playing) break;
    total.push_back(split.Total);
    engine.push_back(split.Engine);
    layer.push_back(split.Layer);
    wait.push_back(split.Wait);
    preempted.push_back(split.Preempted);
  }
  const double quad = FullscreenQuadMilliseconds();
  demo.Shutdown();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double frame = Median(total);
  std::printf("frames: %zu\n", total.size());
  std::printf("frame_ms: %.3f\n", frame);
  std::printf("engine_cpu_ms: %.3f\n", Median(engine));
  std::printf("d3d9_layer_cpu_ms: %.3f\n", Median(layer));
  std::printf("gl_wait_ms: %.3f\n", Median(wait));
  std::printf("preempted_ms: %.3f\n", Median(preempted));
  std::printf("fullscreen_quad_ms: %.3f\n", quad);
  std::printf("frame_per_fullscreen_quad: %.1f\n", frame / quad);
  std::printf("real_time_ratio: %.2f\n", (1000.0 / g_Run.Fps) / frame);
  std::printf("peak_memory_mb: %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
