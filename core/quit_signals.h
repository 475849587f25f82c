#pragma once
// SIGTERM and SIGINT end a run the way Escape does: the main loop (or the show script) stops at the next
// check, and shutdown flushes the log and finishes a video capture.

#include <csignal>

// Installs the handlers; call before anything else (SDL then leaves them alone).
void CatchQuitSignals();
// The signal that asked the run to end, 0 if none did.
extern volatile std::sig_atomic_t QuitSignal;
