#pragma once
// How a run ends, whichever way it ends (the main loop, the watchdog): the line naming the signal that stopped
// it, and the summary on standard error.

// Logs "Stopped by SIGTERM" / "Stopped by SIGINT" when a signal asked the run to end.
void LogQuitSignal();
// Prints the exit summary; the exit status: 1 under --strict when the log has errors, else 0.
int SummariseRun();
