#include "core/watchdog.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/log.h"
#include "core/frame_capture.h"
#include "core/run_options.h"
#include "core/run_summary.h"

namespace {

using Clock = std::chrono::steady_clock;

// How long a run may take to answer a quit signal, or to run past its script budget, before the watchdog ends it.
constexpr int kAnswerSeconds = 3;
constexpr auto kLookEvery = std::chrono::milliseconds(100);

std::atomic<bool> Ending{false};
std::atomic<bool> QuitAsked{false};
std::atomic<bool> ScriptRunning{false};
std::atomic<bool> ScriptInHost{false};
std::atomic<double> ScriptRan{0};
std::atomic<Clock::rep> ScriptSeenAt{0};

double SecondsSince(Clock::rep then, Clock::time_point now) {
  return std::chrono::duration<double>(now - Clock::time_point(Clock::duration(then))).count();
}

// The main thread is stuck: this thread ends the run as the main loop would have, then the process.
void EndRun(const char* line, int status) {
  if (Ending.exchange(true)) return; // the main thread got there first
  LogPrint("%s", line);
  LogQuitSignal();
  AbandonCapture();
  const int summarised = SummariseRun();
  _exit(status ? status : summarised);
}

void Watch() {
  Clock::time_point quitSeen{};
  char line[256];
  while (!Ending) {
    std::this_thread::sleep_for(kLookEvery);
    const Clock::time_point now = Clock::now();
    if (QuitAsked && quitSeen == Clock::time_point{}) quitSeen = now;
    if (quitSeen != Clock::time_point{} && now - quitSeen > std::chrono::seconds(kAnswerSeconds)) {
      std::snprintf(line, sizeof line, "ERR: The run did not stop within %d s of the quit request; it ends here\n",
                    kAnswerSeconds);
      EndRun(line, 0);
    }
    if (g_Run.ScriptBudget > 0 && ScriptRunning && !ScriptInHost) {
      const double ran = ScriptRan + SecondsSince(ScriptSeenAt, now);
      if (ran > g_Run.ScriptBudget + kAnswerSeconds) {
        std::snprintf(line, sizeof line,
                      "ERR: demo.lua ran past its time budget of %g s inside one call that cannot be stopped "
                      "(vexa --script-budget); the run ends here\n",
                      g_Run.ScriptBudget);
        EndRun(line, 1); // the show cannot play: its loading never finished
      }
    }
  }
}

} // namespace

void StartWatchdog() { std::thread(Watch).detach(); }

void StandDownWatchdog() {
  if (!Ending.exchange(true)) return;
  for (;;) pause(); // the watchdog is ending the process
}

void WatchdogQuitRequested() { QuitAsked = true; }

void WatchdogScriptSeen(double ranSeconds, bool inHostCall) {
  ScriptRan = ranSeconds;
  ScriptSeenAt = Clock::now().time_since_epoch().count();
  ScriptInHost = inHostCall;
  ScriptRunning = true;
}

void WatchdogScriptEnded() { ScriptRunning = false; }
