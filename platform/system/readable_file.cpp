#include "platform/system/readable_file.h"

#include <sys/stat.h>

size_t g_SourceLimitBytes = kDefaultSourceLimitBytes;

std::string ReadRefusal(const std::string& path, size_t limit) {
  // stat does not open the file, so a pipe with no writer cannot block here.
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return {};
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (limit && static_cast<unsigned long long>(info.st_size) > limit)
    return "larger than the limit of " + std::to_string(limit) + " bytes (vexa --source-limit)";
  return {};
}
