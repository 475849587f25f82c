/*
 * Maps the Windows library calls onto dlopen, dlsym and dlclose, turning a .dll name into a .so
 * name first. A failed load or lookup leaves its reason in LastError, which the whole process
 * shares. A later success does not clear it, and a null argument returns without touching it.
 */
#include "platform/system/dynamic_library.h"

#include <dlfcn.h>
#include <strings.h>

namespace {
std::string LastError;

void TakeError() {
  const char* error = dlerror();
  LastError = error ? error : "unknown error";
}
} // namespace

std::string SharedLibraryName(const std::string& fileName) {
  const size_t n = fileName.size();
  if (n >= 4 && strcasecmp(fileName.c_str() + n - 4, ".dll") == 0) return fileName.substr(0, n - 4) + ".so";
  return fileName;
}

HMODULE LoadLibraryA(const char* fileName) {
  if (!fileName) return nullptr;
  std::string name = SharedLibraryName(fileName);
  // dlopen searches the library path for a bare name; a plug-in named by show data lives beside it.
  if (name.find('/') == std::string::npos) name = "./" + name;
  void* module = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) TakeError();
  return module;
}

void* GetProcAddress(HMODULE module, const char* procName) {
  if (!module || !procName) return nullptr;
  // Drops any older error, so TakeError cannot report it for this lookup.
  dlerror();
  void* symbol = dlsym(module, procName);
  if (!symbol) TakeError();
  return symbol;
}

BOOL FreeLibrary(HMODULE module) { return module && dlclose(module) == 0 ? TRUE : FALSE; }

std::string DynamicLibraryError() { return LastError; }
