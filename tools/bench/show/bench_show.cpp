// bench_show: plays a show headless at a fixed clock rate and splits each frame's time into the engine's CPU
// time (timeline, layers, filters, constants), this Direct3D 9 layer's CPU time (draws with their state
// translation and program lookups, clears, copies, uploads, and the GL driver's work on this thread), the time
// spent waiting for OpenGL (inside those calls and to finish the frame) and the time the thread was preempted
// by other work on the machine. Each figure is the median over the frames. The reference measured in the same run is a full-screen textured quad at the same size, so
// `frame_per_fullscreen_quad` says how many screens of fill a frame costs. Also reports the peak memory.
//
// The floor: the device records its OpenGL calls from its creation on; after one frame of the run (by default
// the middle one) the frame is drawn again while recording, and that drawing is replayed on a context of its
// own with nothing else around it, after a check that the replay draws the show's very bytes. The frame is then
// drawn and replayed in turn, 30 times each: `frame_per_replay` is the median drawing of the frame over the
// median replay of it (the frame's update, which the replay has no part of, is not repeated). Recording copies
// each call's arguments and data, a small cost in the frames up to the recorded one; the peak memory includes
// the recording and the replay's copies of the show's objects. `--no-replay` measures the show alone.
// `replayed_frame_cpu_ms` and `replay_cpu_ms` are this thread's CPU time in both (the GL driver's included).
//
// The savings: `--without KIND` plays with one kind of saving off (hidden-layers, kept-filters, objects-when-drawn,
// still-geometry), `--draw-everything` with all of them off. `--compare` plays the frames (without the replay)
// with every saving, with none, and with each kind off in turn, each in a process of its own, one after the other:
// `frame_vs_draw_everything` is the processor time of a frame (all threads) with all savings over that with none,
// and `saved_share_KIND` the share of the frame drawn with none that that kind saves.
//
// Usage: bench_show [SHOWDIR] [--mode WxH] [--fps N] [--frames N] [--start T] [--replay-frame N] [--no-replay]
//                   [--without KIND] [--draw-everything] [--compare]
// (default: the bundled show, 1280x720, 30 fps, 300 frames, from 0)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/demo.h"
#include "core/run_options.h"
#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3d9/gl_replay.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render/unneeded_work.h"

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

// The back buffer's bytes as the device reads them back.
std::vector<uint8_t> BackBufferBytes() {
  IDirect3DDevice9* device = g_Renderer.Device;
  D3DSURFACE_DESC desc;
  g_Renderer.BackBuffer->GetDesc(&desc);
  IDirect3DSurface9* copy = nullptr;
  device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  device->GetRenderTargetData(g_Renderer.BackBuffer, copy);
  D3DLOCKED_RECT locked;
  copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  std::vector<uint8_t> bytes(static_cast<size_t>(desc.Width) * desc.Height * 4);
  for (UINT y = 0; y < desc.Height; ++y) {
    const BYTE* row = static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch;
    std::memcpy(&bytes[static_cast<size_t>(y) * desc.Width * 4], row, static_cast<size_t>(desc.Width) * 4);
  }
  copy->UnlockRect();
  copy->Release();
  return bytes;
}

struct Timed {
  double Wall = 0, Cpu = 0; // ms; CPU time of this thread
};

template <class Work>
Timed Time(Work work) {
  const Clock::time_point start = Clock::now();
  const double cpuStart = ThreadCpuMilliseconds();
  work();
  return {Milliseconds(Clock::now() - start), ThreadCpuMilliseconds() - cpuStart};
}

struct FloorTimes {
  bool Made = false, SameBytes = false;
  size_t Calls = 0;
  std::vector<double> Rendered, Replayed, RenderedCpu, ReplayedCpu;

  void Add(const Timed& rendered, const Timed& replayed) {
    Rendered.push_back(rendered.Wall);
    RenderedCpu.push_back(rendered.Cpu);
    Replayed.push_back(replayed.Wall);
    ReplayedCpu.push_back(replayed.Cpu);
  }
};

// The frame just played is drawn again while recording, replayed on its own context and checked to have the
// show's very bytes; then drawn and replayed in turn, the same frame and its OpenGL work alone.
FloorTimes MeasureFloor(CDemo& demo, int repetitions) {
  FloorTimes floor;
  D3D9BeginGLFrame(g_Renderer.Device);
  demo.Render();
  D3D9Finish(g_Renderer.Device);
  std::unique_ptr<GLRecording> recording = D3D9EndGLRecording(g_Renderer.Device);
  if (!recording) return floor;
  floor.Calls = recording->FrameCalls;
  const std::vector<uint8_t> shown = BackBufferBytes();
  const GLuint backBuffer = D3D9GLTextureOf(g_Renderer.BackBuffer);
  std::unique_ptr<GLReplay> replay = GLReplay::Create(std::move(recording));
  D3D9MakeCurrent(g_Renderer.Device);
  if (!replay) return floor;
  floor.Made = true;
  replay->Rewind();
  replay->PlayFrame();
  floor.SameBytes = replay->ReadTexture(backBuffer) == shown;
  D3D9MakeCurrent(g_Renderer.Device);
  for (int i = 0; i < repetitions; ++i) {
    // The show's current frame drawn again (its update is not repeated) until OpenGL has drawn it; then the
    // replay from the frame's start, which ends with the frame's own wait for OpenGL.
    const Timed rendered = Time([&] {
      demo.Render();
      D3D9Finish(g_Renderer.Device);
    });
    replay->Rewind();
    const Timed replayed = Time([&] { replay->PlayFrame(); });
    D3D9MakeCurrent(g_Renderer.Device);
    floor.Add(rendered, replayed);
  }
  replay.reset();
  D3D9MakeCurrent(g_Renderer.Device);
  return floor;
}

// The kinds of saving --without names, each with the switch it turns off.
struct SavingKind {
  const char* Name;
  bool TUnneededWork::*Switch;
};
const SavingKind kSavingKinds[] = {{"hidden-layers", &TUnneededWork::HiddenLayers},
                                   {"kept-filters", &TUnneededWork::KeptFilters},
                                   {"objects-when-drawn", &TUnneededWork::ObjectsWhenDrawn},
                                   {"still-geometry", &TUnneededWork::StillGeometry}};

double ProcessCpuMilliseconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The processor time per frame of this program run again with the given arguments and `extra` (every thread's:
// the rasteriser's work is most of it, and unlike the wall time it hardly moves with the load of other work on
// the machine); negative when it failed.
double FrameOfRun(const char* program, const std::vector<std::string>& arguments, const std::string& extra) {
  std::string command = "'" + std::string(program) + "'";
  for (const std::string& a : arguments) command += " '" + a + "'";
  command += " --no-replay " + extra + " 2>/dev/null";
  FILE* out = popen(command.c_str(), "r");
  if (!out) return -1;
  char line[256];
  double frame = -1;
  while (std::fgets(line, sizeof line, out))
    if (std::strncmp(line, "process_cpu_ms_per_frame: ", 26) == 0) frame = std::atof(line + 26);
  return pclose(out) == 0 ? frame : -1;
}

// Plays the show with all savings, with none, and with each kind off, and prints what each saves.
int CompareSavings(const char* program, const std::vector<std::string>& arguments) {
  const double all = FrameOfRun(program, arguments, "");
  const double none = FrameOfRun(program, arguments, "--draw-everything");
  if (all <= 0 || none <= 0) {
    std::fprintf(stderr, "bench_show: a run of the show failed\n");
    return 1;
  }
  std::printf("process_cpu_ms_per_frame: %.3f\n", all);
  std::printf("process_cpu_ms_per_frame_draw_everything: %.3f\n", none);
  std::printf("frame_vs_draw_everything: %.3f\n", all / none);
  for (const SavingKind& kind : kSavingKinds) {
    const double without = FrameOfRun(program, arguments, std::string("--without ") + kind.Name);
    if (without <= 0) return 1;
    std::printf("saved_share_%s: %.3f\n", kind.Name, (without - all) / none);
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments = {"vexa", VEXA_EXAMPLE, "--headless", "--mode",
                                        "1280x720", "--fps", "30", "--frames", "300"};
  bool withReplay = true, compare = false;
  long replayFrame = -1; // the middle of the run
  std::vector<std::string> given; // the arguments as given, for the runs of --compare
  TUnneededWork savings;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--compare") {
      compare = true;
      continue;
    }
    if (argument == "--without" && i + 1 < argc) {
      const std::string name = argv[++i];
      bool known = false;
      for (const SavingKind& kind : kSavingKinds)
        if (name == kind.Name) savings.*kind.Switch = false, known = true;
      if (!known) {
        std::fprintf(stderr, "bench_show: no saving is called '%s'\n", name.c_str());
        return 2;
      }
      continue;
    }
    given.push_back(argument);
    if (argument == "--no-replay")
      withReplay = false;
    else if (argument == "--replay-frame" && i + 1 < argc)
      given.push_back(argv[i + 1]), replayFrame = std::atol(argv[++i]);
    else if (i == 1 && argv[i][0] != '-')
      arguments[1] = argv[i];
    else
      arguments.push_back(argv[i]);
  }
  std::vector<const char*> options;
  for (const std::string& a : arguments) options.push_back(a.c_str());
  std::string error;
  if (!ParseRunOptions(static_cast<int>(options.size()), options.data(), g_Run, error) || !g_Run.Capture.empty()) {
    std::fprintf(stderr,
                 "bench_show: %s\nusage: bench_show [SHOWDIR] [--mode WxH] [--fps N] [--frames N] [--start T] "
                 "[--replay-frame N] [--no-replay] [--without KIND] [--draw-everything] [--compare]\n",
                 error.empty() ? "no --capture here" : error.c_str());
    return 2;
  }
  if (compare) return CompareSavings(argv[0], given);
  g_SkipUnneededWork = savings;
  if (g_Run.DrawEverything) g_SkipUnneededWork.SetAll(false);
  if (chdir(g_Run.ShowDir.c_str()) != 0) {
    std::fprintf(stderr, "bench_show: cannot enter the show folder '%s'\n", g_Run.ShowDir.c_str());
    return 2;
  }

  CDemo demo;
  D3D9RecordGLCalls(withReplay);
  if (!demo.Init(nullptr)) {
    std::fprintf(stderr, "bench_show: the show did not start\n");
    return 1;
  }
  D3D9StartLayerTiming(g_Renderer.Device);
  demo.Start();
  std::vector<double> total, engine, layer, wait, preempted;
  bool playing = true;
  if (replayFrame < 0) replayFrame = g_Run.Frames / 2;
  FloorTimes floor;
  const double cpuBefore = ProcessCpuMilliseconds();
  while (playing && static_cast<long>(total.size()) < g_Run.Frames) {
    FrameSplit split = TimeFrame(demo, playing);
    if (!playing) break;
    if (withReplay && static_cast<long>(total.size()) == replayFrame) floor = MeasureFloor(demo, 30);
    total.push_back(split.Total);
    engine.push_back(split.Engine);
    layer.push_back(split.Layer);
    wait.push_back(split.Wait);
    preempted.push_back(split.Preempted);
  }
  const double cpuPerFrame = (ProcessCpuMilliseconds() - cpuBefore) / static_cast<double>(std::max<size_t>(1, total.size()));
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
  std::printf("process_cpu_ms_per_frame: %.3f\n", cpuPerFrame);
  if (withReplay && !floor.Made) {
    std::printf("replay: none (the show ended by frame %ld, or no context)\n", replayFrame);
  } else if (withReplay) {
    const double rendered = Median(floor.Rendered), replayed = Median(floor.Replayed);
    std::printf("replayed_frame: %ld (%zu GL calls)\n", replayFrame, floor.Calls);
    std::printf("replay_same_bytes: %s\n", floor.SameBytes ? "yes" : "NO");
    std::printf("replayed_frame_ms: %.3f\n", rendered);
    std::printf("replay_ms: %.3f\n", replayed);
    std::printf("frame_per_replay: %.3f\n", rendered / replayed);
    std::printf("replayed_frame_cpu_ms: %.3f\n", Median(floor.RenderedCpu));
    std::printf("replay_cpu_ms: %.3f\n", Median(floor.ReplayedCpu));
  }
  std::printf("real_time_ratio: %.2f\n", (1000.0 / g_Run.Fps) / frame);
  std::printf("peak_memory_mb: %.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
