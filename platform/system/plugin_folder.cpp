#include "platform/system/plugin_folder.h"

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
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  const std::string exe(path, static_cast<size_t>(length));
  const size_t slash = exe.rfind('/');
  return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

} // namespace

std::string EnginePluginFolder() {
  // An installed program finds the plug-ins of its own prefix wherever that prefix was copied to.
  const std::string folder = ExecutableFolder();
  const std::string installed = folder + "/" VEXA_PLUGIN_DIR_FROM_BIN;
  if (!folder.empty() && IsDirectory(installed)) return installed;
  if (IsDirectory(VEXA_BUILD_PLUGIN_DIR)) return VEXA_BUILD_PLUGIN_DIR;
  return VEXA_INSTALL_PLUGIN_DIR;
}
