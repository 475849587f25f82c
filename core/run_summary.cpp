#include "core/run_summary.h"

#include <csignal>
#include <cstdio>

#include "base/log.h"
#include "core/quit_signals.h"
#include "core/run_options.h"

void LogQuitSignal() {
  if (QuitSignal) LogPrint("Stopped by %s\n", QuitSignal == SIGTERM ? "SIGTERM" : "SIGINT");
}

// On standard error, so a render job sees at a glance whether the show played cleanly.
int SummariseRun() {
  const LogTally log = LogSummary();
  std::fprintf(stderr, "vexa: %d error%s, %d warning%s; log: %s\n", log.Errors, log.Errors == 1 ? "" : "s",
               log.Warnings, log.Warnings == 1 ? "" : "s", *log.Where ? log.Where : "none");
  return g_Run.Strict && log.Errors > 0 ? 1 : 0;
}
