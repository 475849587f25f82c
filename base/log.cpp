#include "base/log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

#include "platform/system/data_path.h"
#include "platform/system/debug_output.h"

namespace {

int Kind = LOG_FILE;
std::FILE* File = nullptr;
bool OwnFile = false; // false when the log went to standard error instead
bool Open = false;
std::string WriteFailure; // why the first line that could not be written failed
void (*Listener)(const char* message) = nullptr;
LogTally Tally;
std::string Where;

void Count(const char* message) {
  if (strncasecmp(message, "ERR: ", 5) == 0) ++Tally.Errors;
  if (strncasecmp(message, "WAR: ", 5) == 0) ++Tally.Warnings;
}

// A show unpacked from an archive may hold "Log.txt" as a link to a file outside its folder, or as a pipe that
// would block the show once full: neither is written, and the log goes to standard error instead.
void OpenLogFile(const char* path) {
  std::error_code error;
  const std::string name = path ? ResolveDataPath(path) : std::string();
  const std::string full = std::filesystem::absolute(name, error).string();
  const int fd =
      path ? open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644) : -1;
  struct stat info;
  const bool regular = fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  File = regular ? fdopen(fd, "w+") : nullptr;
  OwnFile = File != nullptr;
  if (fd >= 0 && !File) close(fd);
  if (File) {
    Where = full;
  } else if (fd >= 0 || errno == ELOOP) {
    File = stderr;
    Where = "standard error (" + full + (fd >= 0 ? " is not a regular file)" : " is a symbolic link, not followed)");
  } else {
    Where = "nowhere (cannot create " + std::string(path ? path : "") + ")"; // messages are dropped
  }
}

void Write(const char* message) {
  if (std::fputs(message, File) < 0 || std::fflush(File) != 0) {
    if (WriteFailure.empty()) WriteFailure = std::strerror(errno);
    std::clearerr(File);
  }
}

constexpr const char* kRule = "---------------------------------------\n";

} // namespace

void LogOpen(int kind, const char* path) {
  LogClose();
  Kind = kind;
  Open = true;
  if (kind == LOG_FILE) {
    OpenLogFile(path);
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
    if (File) Write(message);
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
    if (File && OwnFile) std::fclose(File);
    File = nullptr;
    OwnFile = false;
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
  tally.WriteFailure = WriteFailure.c_str();
  return tally;
}
