#pragma once
// Ends a run that no longer answers: one that has not stopped a few seconds after a quit signal, or a show
// script that overran its --script-budget inside one long C call (a backtracking string.find), where the
// script's own count hook never runs. The watchdog writes the log's last line and the summary, finishes a video
// capture and ends the process; without it only SIGKILL would.

// Starts watching; call once the run options are set.
void StartWatchdog();
// The run ends by itself from here (its shutdown may take a while). Called from the main thread; should the
// watchdog already be ending the run, the caller waits for it to do so.
void StandDownWatchdog();

// A quit signal arrived: the run must stop within the answer time. Safe to call from a signal handler.
void WatchdogQuitRequested();

// The show script's running time (host calls not counted) as last seen by its hook or a host call, and whether a
// host call (loading layouts, shaders, music) is under way, whose time does not count.
void WatchdogScriptSeen(double ranSeconds, bool inHostCall);
// The script has returned; its budget no longer applies.
void WatchdogScriptEnded();
