#pragma once
// The engine log: the file "Log.txt" (flushed after every line) or, in a window, the debugger output.
// Messages carry their own prefix ("ERR: ", "WAR: ", "INF: ") and line break.

enum LogKind { LOG_FILE = 0, LOG_DEBUGGER = 1 };

void LogOpen(int kind, const char* path);
void LogPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogClose();

// Whether a message explains the error or warning logged before it: indented ("  looked for ..."), or pointing
// into a file ("glow.fx(12): error ...", "demo.lua:55: attempt to call ...").
bool LogIsDetail(const char* message);

// Also hands every message to listener (null: to none), as written.
void LogSetListener(void (*listener)(const char* message));
// What the log has said since the process started, for the summary at exit: lines starting "ERR: " and
// "WAR: " (in any case), and where the log went (the log file's full path, or "standard error", saying why
// when the log file was a link).
struct LogTally {
  int Errors = 0;
  int Warnings = 0;
  const char* Where = "";
  const char* WriteFailure = ""; // why lines could not be written (disk full): empty when all were
};
LogTally LogSummary();
