#include "core/run_summary.h"

#include <csignal>
#include <cstdio>
#include <string>

#include "base/log.h"
#include "core/quit_signals.h"
#include "core/run_options.h"

void LogQuitSignal() {
  if (QuitSignal) LogPrint("Stopped by %s\n", QuitSignal == SIGTERM ? "SIGTERM" : "SIGINT");
}

// On standard error, so a render job sees at a glance whether the show played cleanly.
int SummariseRun() {
  const LogTally log = LogSummary();
  const std::string failure = *log.WriteFailure ? std::string(" (cannot be written: ") + log.WriteFailure + ")" : "";
  std::fprintf(stderr, "vexa: %d error%s, %d warning%s; log: %s%s\n", log.Errors, log.Errors == 1 ? "" : "s",
               log.Warnings, log.Warnings == 1 ? "" : "s", *log.Where ? log.Where : "none", failure.c_str());
  // A log that could not be written may have lost error lines: a render job must not take it as clean.
  return g_Run.Strict && (log.Errors > 0 || !failure.empty()) ? 1 : 0;
}
