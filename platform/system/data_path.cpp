/*
 * Turns a path written for Windows into one that exists here, trying it as given before walking it
 * component by component against the directory listings. The opener and the message helper both
 * start from that result.
 */
#include "platform/system/data_path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/system/readable_file.h"

namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// The entry of directory dir whose name equals name ignoring case; empty when there is none.
std::string FindNoCase(const std::string& dir, const std::string& name) {
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return {};
  std::string found;
  // Listing order decides when two entries differ only by case.
  while (dirent* entry = readdir(listing)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(listing);
  return found;
}

} // namespace

std::string ResolveDataPath(const std::string& path) {
  std::string unix = path;
  for (char& c : unix)
    if (c == '\\') c = '/';
  if (unix.empty() || Exists(unix)) return unix;

  // An empty prefix stands for the working directory, which FindNoCase lists as ".".
  std::string resolved = unix[0] == '/' ? "/" : "";
  bool matching = true;
  size_t start = 0;
  while (start <= unix.size()) {
    size_t end = unix.find('/', start);
    if (end == std::string::npos) end = unix.size();
    std::string component = unix.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (!resolved.empty() && resolved.back() != '/') resolved += '/';
    // An exact match wins over a listing. With data/foo.fx on disk, "Data\Foo.FX" becomes "data",
    // then "data/foo.fx"; after the first miss the remaining components are appended unchecked.
    if (matching && component != "." && component != ".." && !Exists(resolved + component)) {
      std::string entry = FindNoCase(resolved, component);
      if (entry.empty())
        matching = false;
      else
        component = entry;
    }
    resolved += component;
  }
  if (!unix.empty() && unix.back() == '/') resolved += '/';
  return resolved;
}

FILE* OpenDataFile(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  const std::string resolved = ResolveDataPath(path);
  // No limit is passed, so size is not checked here; a missing file passes too, and fopen then
  // sets its own errno.
  if (!ReadRefusal(resolved).empty()) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(resolved.c_str(), mode);
}

std::string DataPathLookedFor(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(ResolveDataPath(path), error);
  // Normalised as text only: "a/../b" becomes "b" without following links.
  return error ? ResolveDataPath(path) : absolute.lexically_normal().string();
}
