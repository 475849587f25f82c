#include "base/log.h"

#include <cstdarg>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <strings.h>

#include "platform/system/data_path.h"
#include "platform/system/debug_output.h"

namespace {

int Kind = LOG_FILE;
std::FILE* File = nullptr;
bool Open = false;
void (*Listener)(const char* message) = nullptr;
LogTally Tally;
std::string Where;

void Count(const char* message) {
  if (strncasecmp(message, "ERR: ", 5) == 0) ++Tally.Errors;
  if (strncasecmp(message, "WAR: ", 5) == 0) ++Tally.Warnings;
}

constexpr const char* kRule = "---------------------------------------\n";

} // namespace

void LogOpen(int kind, const char* path) {
  LogClose();
  Kind = kind;
  Open = true;
  if (kind == LOG_FILE) {
    File = path ? OpenDataFile(path, "wt+") : nullptr; // when it cannot be created, messages are dropped
    std::error_code error;
    Where = File ? std::filesystem::absolute(path, error).string() : std::string("nowhere (cannot create ") +
                                                                        (path ? path : "") + ")";
    return;
  }
  Where = "standard error";
  LogPrint("%s", kRule);
  LogPrint(" Start Application \n");
  LogPrint("%s", kRule);
}

void LogPrint(const char* format, ...) {
  if (!Open || !format) return;
  // Long messages (file names, shader errors) are kept whole rather than cut at a fixed buffer size.
  char buffer[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int length = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return;
  }
  std::string text;
  const char* message = buffer;
  if (static_cast<size_t>(length) >= sizeof buffer) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    message = text.c_str();
  }
  va_end(again);
  if (Listener) Listener(message);
  Count(message);
  if (Kind == LOG_FILE) {
    if (!File) return;
    std::fputs(message, File);
    std::fflush(File);
  } else {
    OutputDebugStringA(message);
  }
}

bool LogIsDetail(const char* message) {
  if (!message) return false;
  if (message[0] == ' ' && message[1] == ' ') return true;
  // "name.ext(" or "name.ext:" followed by a line number, before any space.
  const char* p = message;
  bool dot = false;
  for (; *p && *p != ' ' && *p != '(' && *p != ':'; ++p) dot = dot || *p == '.';
  return dot && p > message && (*p == '(' || *p == ':') && std::isdigit(static_cast<unsigned char>(p[1]));
}

void LogSetListener(void (*listener)(const char* message)) { Listener = listener; }

void LogClose() {
  if (!Open) return;
  if (Kind == LOG_FILE) {
    if (File) std::fclose(File);
    File = nullptr;
  } else {
    LogPrint("%s", kRule);
    LogPrint(" End Application\n");
    LogPrint("%s", kRule);
  }
  Open = false;
}

LogTally LogSummary() {
  LogTally tally = Tally;
  tally.Where = Where.c_str();
  return tally;
}
