/*
 * Decides where a plug-in runs: in this process, or in a worker started in the show's folder.
 * Either way the caller gets the same interface, or null with the cause in how.
 */
#include "postfx/freeframe_plugin.h"

#include "base/directory_stack.h"
#include "platform/system/dynamic_library.h"
#include "postfx/freeframe_in_process.h"
#include "postfx/freeframe_worker.h"

TFreeframeHosting g_FreeframeHosting;

namespace {

std::unique_ptr<CFreeframePlugin> LoadInProcess(const std::string& path, int32_t width, int32_t height,
                                                FreeframeOpening& how, std::string& reason) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (!library) {
    how = FreeframeOpening::LibraryDidNotLoad;
    reason = DynamicLibraryError();
    return nullptr;
  }
  const FF_Main_FuncPtr plugMain = reinterpret_cast<FF_Main_FuncPtr>(GetProcAddress(library, "plugMain"));
  if (!plugMain) {
    // No object owns the handle yet, so it is released here. On success the new
    // CFreeframeInProcess takes it over and frees it in its destructor.
    FreeLibrary(library);
    // The library did load, so there is no loader error to report and reason stays as the caller
    // passed it.
    how = FreeframeOpening::NoPlugMain;
    return nullptr;
  }
  how = FreeframeOpening::Opened;
  return std::make_unique<CFreeframeInProcess>(library, plugMain, width, height);
}

} // namespace

std::unique_ptr<CFreeframePlugin> OpenFreeframePlugin(const std::string& path, int32_t width, int32_t height,
                                                      FreeframeOpening& how, std::string& reason) {
  if (g_FreeframeHosting.InProcess) return LoadInProcess(path, width, height, how, reason);
  // The worker starts in the show's folder, not where the lookup ran.
  const std::string absolute = path[0] == '/' ? path : CurrentDir() + "/" + path;
  return CFreeframeWorker::Start(absolute, width, height, ShowDir(), how, reason);
}
