#include "postfx/plugin_library.h"

#include <sys/stat.h>

#include <string>

#include "base/log.h"
#include "platform/system/data_path.h"
#include "platform/system/dynamic_library.h"
#include "platform/system/engine_data.h"

namespace {

// Show data chooses which code runs: it may pick a library by name, never a place to take it from.
bool IsBareFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos;
}

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

HMODULE Load(const std::string& path) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) LogPrint("  %s\n", DynamicLibraryError().c_str());
  return library;
}

} // namespace

HMODULE LoadPluginLibrary(const char* who, const char* name) {
  const std::string fileName = name ? name : "";
  if (!IsBareFileName(fileName)) {
    LogPrint("ERR: %s refuses library %s: plug-ins are named by file name, not by path\n", who, fileName.c_str());
    return nullptr;
  }
  const std::string file = SharedLibraryName(fileName);
  // The show's own copy, found without regard to case as all show data is.
  const std::string inShow = "./" + ResolveDataPath(file);
  if (IsFile(inShow)) return Load(inShow);
  const std::string inEngine = ResolveDataPath(EnginePluginFolder() + "/" + file);
  if (IsFile(inEngine)) return Load(inEngine);
  return nullptr;
}
