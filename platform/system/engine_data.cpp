/*
 * Finds the data and plug-in folders by testing candidates in a fixed order, starting from the
 * running executable's location. The last candidate is returned without a test, so callers can
 * receive a folder that does not exist.
 */
#include "platform/system/engine_data.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace {

bool IsDirectory(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folder holding the running executable; empty when it cannot be read.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  // readlink adds no terminator, so the string is built from the returned length.
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  std::string exe(path, static_cast<size_t>(length));
  size_t slash = exe.rfind('/');
  // "/opt/v/bin/vexa" gives "/opt/v/bin".
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

std::string EngineDataFolder() {
  // An installed program at PREFIX/bin finds PREFIX/share/vexa wherever the prefix was moved.
  const std::string folder = ExecutableFolder();
  if (!folder.empty() && IsDirectory(folder + "/../share/vexa")) return folder + "/../share/vexa";
#ifdef VEXA_BUILD_DATA_DIR
  if (IsDirectory(VEXA_BUILD_DATA_DIR)) return VEXA_BUILD_DATA_DIR;
#endif
  return VEXA_INSTALL_DATA_DIR;
}

std::string EnginePluginFolder() {
  const std::string folder = ExecutableFolder();
  const std::string installed = folder + "/" VEXA_PLUGIN_DIR_FROM_BIN;
  // With an empty folder the joined path would start at the root, hence the first test.
  if (!folder.empty() && IsDirectory(installed)) return installed;
#ifdef VEXA_BUILD_PLUGIN_DIR
  if (IsDirectory(VEXA_BUILD_PLUGIN_DIR)) return VEXA_BUILD_PLUGIN_DIR;
#endif
  return VEXA_INSTALL_PLUGIN_DIR;
}
