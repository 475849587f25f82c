// vexa: plays the show in the current directory (or the one named on the command line).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/demo.h"
#include "core/frame_capture.h"
#include "core/layer_manager.h"
#include "core/quit_signals.h"
#include "core/run_options.h"
#include "core/run_summary.h"
#include "core/script_host.h"
#include "core/startup_report.h"
#include "core/video_capture.h"
#include "core/watchdog.h"
#include "core/window.h"
#include "platform/audio/audio_capture.h"
#include "platform/system/readable_file.h"
#include "platform/system/window.h"
#include "render/renderer.h"
#include "postfx/freeframe_plugin.h"
#include "render/unneeded_work.h"

namespace {

bool RangeVideo() { return g_Run.RangeGiven && CVideoCapture::IsVideoName(g_Run.Capture); }

// A range's video is written under this name (x.mkv: x.part.mkv) and takes its own only once every frame of the
// range is in it, so that a cut-short chunk never looks like a finished one.
std::string PartName() { return g_Run.Capture.substr(0, g_Run.Capture.size() - 4) + ".part.mkv"; }

// Every composed frame goes to the capture, numbered from the show's first frame in a range, from the first
// frame played otherwise; the frames a range draws before its first are not written.
void StartCapture(CDemo& demo) {
  BeginCapture({RangeVideo() ? PartName() : g_Run.Capture, g_Run.Fps, g_Run.RangeGiven});
  demo.Layers->FrameComposed = [&demo](int64_t framesBefore) {
    if (g_Run.RangeGiven && demo.Frame() < g_Run.RangeFirst) return;
    CaptureFrame(g_Renderer, g_Run.RangeGiven ? demo.Frame() : framesBefore, demo.ShowTime(), demo.Music);
  };
}

bool RangeFits(const CDemo& demo) {
  const int64_t last = demo.LastFrame();
  if (last < 0 || g_Run.RangeLast <= last) return true;
  std::fprintf(stderr, "vexa: --range %lld %lld: the show has frames 0 to %lld at %g frames per second\n",
               static_cast<long long>(g_Run.RangeFirst), static_cast<long long>(g_Run.RangeLast),
               static_cast<long long>(last), g_Run.Fps);
  return false;
}

std::string StartRange(CDemo& demo) {
  const int64_t preroll = std::llround(g_Run.PrerollLimit * g_Run.Fps);
  return "frames " + std::to_string(g_Run.RangeFirst) + " to " + std::to_string(g_Run.RangeLast) + ": " +
         demo.StartRange(g_Run.RangeFirst, preroll);
}

// The show's frames and the spans in which an effect that feeds back is in a layer, for splitting a capture into
// ranges whose seams need no pre-roll.
int ListFeedback(CDemo& demo) {
  const int64_t last = demo.LastFrame();
  if (last < 0) {
    std::fprintf(stderr, "vexa: the show has no end time: set one in demo.lua or give --end\n");
    return 2;
  }
  std::printf("frames: %lld\n", static_cast<long long>(last + 1));
  int64_t spanStart = -1;
  demo.StepFeedback(last, [&](int64_t frame, bool feedback) {
    if (feedback && spanStart < 0) spanStart = frame;
    if (spanStart >= 0 && (!feedback || frame == last)) {
      std::printf("feedback: %lld %lld\n", static_cast<long long>(spanStart),
                  static_cast<long long>(feedback ? frame : frame - 1));
      spanStart = -1;
    }
  });
  return 0;
}

// --audio-in list: the names --audio-in takes, one a line.
int ListCaptureDevices() {
  std::string error;
  const std::vector<std::string> names = AudioCapture::DeviceNames(error);
  if (!error.empty()) {
    std::fprintf(stderr, "vexa: %s\n", error.c_str());
    return 1;
  }
  for (const std::string& name : names) std::printf("%s\n", name.c_str());
  if (names.empty()) std::fprintf(stderr, "vexa: no capture devices\n");
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  MarkStartupPhase("program and libraries loaded");
  CatchQuitSignals();
  std::string error;
  if (!ParseRunOptions(argc, argv, g_Run, error)) {
    std::fprintf(stderr, "vexa: %s\n\n%s", error.c_str(), RunOptionsUsage());
    return 2;
  }
  if (g_Run.Help) {
    std::fputs(RunOptionsUsage(), stdout);
    return 0;
  }
  if (g_Run.Version) {
    std::puts("vexa " VEXA_VERSION);
    return 0;
  }
  g_FreeframeHosting.InProcess = g_Run.FreeframeInProcess;
  g_FreeframeHosting.TimeLimit = g_Run.FreeframeTimeLimit;
  if (g_Run.AudioIn && g_Run.AudioInDevice == "list") return ListCaptureDevices();
  g_SkipUnneededWork.SetAll(!g_Run.DrawEverything);
  std::string encoderError;
  if (CVideoCapture::IsVideoName(g_Run.Capture) && !CVideoCapture::EncoderAvailable(encoderError)) {
    std::fprintf(stderr, "vexa: %s\n", encoderError.c_str());
    return 2;
  }
  g_SourceLimitBytes = g_Run.SourceLimitBytes;
  // The capture folder is named from where vexa was started, not from inside the show.
  if (!g_Run.Capture.empty()) g_Run.Capture = std::filesystem::absolute(g_Run.Capture).string();
  for (std::string* path : {&g_Run.OscRecord, &g_Run.OscReplay})
    if (!path->empty()) *path = std::filesystem::absolute(*path).string();
  if (!g_Run.ShowDir.empty() && chdir(g_Run.ShowDir.c_str()) != 0) {
    std::fprintf(stderr, "vexa: cannot enter the show folder '%s'\n", g_Run.ShowDir.c_str());
    return 2;
  }
  if (!g_Run.Headless && !SysHasDisplay()) {
    std::fprintf(stderr, "vexa: no display, playing headless\n");
    g_Run.Headless = true;
  }

  StartWatchdog();
  CDemo demo;
  int status = 0;
  bool rangeDrawn = false; // every frame of the range went through the frame road
  if (demo.Init(nullptr) && !QuitRequested) {
    if (g_Run.ListFeedback) {
      demo.Start();
      status = ListFeedback(demo);
    } else if (g_Run.RangeGiven && !RangeFits(demo)) {
      status = 2;
    } else {
      if (!g_Run.Capture.empty()) StartCapture(demo);
      demo.Start();
      if (g_Run.RangeGiven) std::fprintf(stderr, "vexa: %s\n", StartRange(demo).c_str());
      long frames = 0;
      do {
        if (demo.Update())
          demo.Render();
        else
          QuitRequested = 1;
        if (g_Run.Frames >= 0 && ++frames >= g_Run.Frames) QuitRequested = 1;
        rangeDrawn = g_Run.RangeGiven && demo.Frame() > g_Run.RangeLast;
        if (rangeDrawn) QuitRequested = 1;
      } while (!QuitRequested);
    }
  }
  StandDownWatchdog(); // from here the run ends by itself; a long video may take its time to finish
  LogQuitSignal();
  const bool captured = FinishCapture();
  demo.Shutdown();
  // A range is a part of a joined video: one that is cut short or lost frames must not look complete.
  if (g_Run.RangeGiven && status == 0 && (QuitSignal || !captured || !rangeDrawn)) {
    std::fprintf(stderr, "vexa: frames %lld to %lld were not all written to %s; see the log\n",
                 static_cast<long long>(g_Run.RangeFirst), static_cast<long long>(g_Run.RangeLast), g_Run.Capture.c_str());
    status = 1;
  }
  if (RangeVideo()) {
    std::error_code error;
    if (status == 0) std::filesystem::rename(PartName(), g_Run.Capture, error);
    if (error) {
      std::fprintf(stderr, "vexa: cannot name the finished range %s: %s\n", g_Run.Capture.c_str(), error.message().c_str());
      status = 1;
    }
    if (status != 0) std::filesystem::remove(PartName(), error);
  }
  const int summary = SummariseRun();
  if (status) return status;
  return ScriptExitStatus && summary == 0 ? *ScriptExitStatus : summary;
}
