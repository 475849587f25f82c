#include "core/quit_signals.h"

#include <csignal>

#include "core/watchdog.h"
#include "core/window.h"

volatile std::sig_atomic_t QuitSignal = 0;

namespace {

void RequestQuit(int signal) {
  QuitSignal = signal;
  QuitRequested = 1;
  WatchdogQuitRequested();
}

} // namespace

void CatchQuitSignals() {
  struct sigaction action = {};
  action.sa_handler = RequestQuit;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a script blocked reading a pipe or sleeping wakes up and meets the quit request.
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
