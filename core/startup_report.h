#pragma once
// Where the time from the program's start to its first frame goes, for authors who wonder why a show starts
// slowly (--verbose): each phase is marked as it ends, and the breakdown is printed once the first frame is out.

// The phase that has just ended, named as the breakdown shows it.
void MarkStartupPhase(const char* phase);
// Prints the phases and the total on standard error, the first time it is called with --verbose.
void ReportStartup();
