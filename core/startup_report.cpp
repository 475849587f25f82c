#include "core/startup_report.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/run_options.h"

namespace {

struct TPhase {
  const char* Name;
  double End; // seconds since the process started
};

std::vector<TPhase> Phases;
bool Reported = false;

double Now() {
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// When the process started, on the clock of Now(), to the kernel's tick; Now() when it cannot be read.
double ProcessStart() {
  static const double start = [] {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Field 22, start time in ticks after boot; the fields from 3 on follow the command name's closing ')'.
    size_t at = text.rfind(')');
    unsigned long long ticks = 0;
    if (at != std::string::npos &&
        std::sscanf(text.c_str() + at + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                    &ticks) == 1)
      return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    return Now();
  }();
  return start;
}

} // namespace

void MarkStartupPhase(const char* phase) {
  if (!Reported) Phases.push_back({phase, Now() - ProcessStart()});
}

void ReportStartup() {
  if (Reported || !g_Run.Verbose) return;
  Reported = true;
  double begin = 0;
  for (const TPhase& phase : Phases) {
    std::fprintf(stderr, "vexa: start-up: %-28s %6.3f s\n", phase.Name, phase.End - begin);
    begin = phase.End;
  }
  std::fprintf(stderr, "vexa: start-up: %-28s %6.3f s\n", "total to the first frame", begin);
  Phases.clear();
}
