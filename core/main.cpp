// vexa: plays the show in the current directory (or the one named on the command line).
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "core/demo.h"
#include "core/frame_capture.h"
#include "core/quit_signals.h"
#include "core/run_options.h"
#include "core/run_summary.h"
#include "core/script_host.h"
#include "core/startup_report.h"
#include "core/video_capture.h"
#include "core/watchdog.h"
#include "core/window.h"
#include "platform/system/readable_file.h"
#include "platform/system/window.h"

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
  std::string encoderError;
  if (CVideoCapture::IsVideoName(g_Run.Capture) && !CVideoCapture::EncoderAvailable(encoderError)) {
    std::fprintf(stderr, "vexa: %s\n", encoderError.c_str());
    return 2;
  }
  g_SourceLimitBytes = g_Run.SourceLimitBytes;
  // The capture folder is named from where vexa was started, not from inside the show.
  if (!g_Run.Capture.empty()) g_Run.Capture = std::filesystem::absolute(g_Run.Capture).string();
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
  if (demo.Init(nullptr) && !QuitRequested) {
    demo.Start();
    long frames = 0;
    do {
      if (demo.Update())
        demo.Render();
      else
        QuitRequested = 1;
      if (g_Run.Frames >= 0 && ++frames >= g_Run.Frames) QuitRequested = 1;
    } while (!QuitRequested);
  }
  StandDownWatchdog(); // from here the run ends by itself; a long video may take its time to finish
  LogQuitSignal();
  FinishCapture();
  demo.Shutdown();
  const int status = SummariseRun();
  return ScriptExitStatus && status == 0 ? *ScriptExitStatus : status;
}
