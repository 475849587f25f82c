#include "postfx/plugin_library.h"

#include <sys/stat.h>

#include <string>

#include "base/directory_stack.h"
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

std::string FindPluginLibrary(const char* who, const char* name, std::string* searched) {
  const std::string fileName = name ? name : "";
  if (!IsBareFileName(fileName)) {
    LogPrint("ERR: %s refuses library %s: plug-ins are named by file name, not by path\n", who, fileName.c_str());
    return "";
  }
  const std::string file = SharedLibraryName(fileName);
  // The show's own copy, found without regard to case as all show data is.
  const std::string inShow = "./" + ResolveDataPath(file);
  if (IsFile(inShow)) return inShow;
  const std::string inEngine = ResolveDataPath(EnginePluginFolder() + "/" + file);
  if (IsFile(inEngine)) return inEngine;
  // Show data copied from Windows may bring the Windows library along, which cannot load here.
  if (searched && file != fileName && IsFile("./" + ResolveDataPath(fileName)))
    *searched = "looked for " + file + " in " + CurrentDir() + " and in " + EnginePluginFolder() + ": only " +
                fileName + " is there, a Windows library, which this platform cannot load";
  return "";
}

HMODULE LoadPluginLibrary(const char* who, const char* name) {
  const std::string path = FindPluginLibrary(who, name);
  return path.empty() ? nullptr : Load(path);
}
