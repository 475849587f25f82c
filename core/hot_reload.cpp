#include "core/hot_reload.h"

#include <filesystem>
#include <system_error>

#include "base/log.h"
#include "base/text.h"
#include "core/demo.h"
#include "core/run_options.h"
#include "core/screen_messages.h"
#include "render/resource_pool.h"

namespace {

// An editor's save is usually a burst of writes and renames; they count as one change after this pause.
constexpr auto kQuietPeriod = std::chrono::milliseconds(150);

bool EndsWith(const std::string& text, const char* tail) {
  const std::string end(tail);
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool Inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.compare(0, folder.size() + 1, folder + "/") == 0;
}

// The file as the author knows it, from the show folder: short enough to read on screen.
std::string ShowName(const std::string& path) {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::weakly_canonical(std::filesystem::current_path(error), error);
  const std::filesystem::path name = std::filesystem::path(path).lexically_relative(folder);
  return name.empty() || *name.begin() == ".." ? path : name.string();
}

} // namespace

bool CHotReload::Watch() {
  std::string error;
  if (Watcher.Open(".", error, IsShowFile)) return true;
  LogPrint("WAR: Show files are not watched: %s\n", error.c_str());
  return false;
}

void CHotReload::Poll(CDemo& demo) {
  const std::set<std::string> changes = Watcher.Changes(kQuietPeriod);
  if (!changes.empty()) Reload(demo, changes);
}

bool CHotReload::IsShowFile(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (name.empty() || name[0] == '.' || name.back() == '~' || StrEqualNoCase(name.c_str(), "Log.txt") == 0)
    return false;
  for (const char* scratch : {".swp", ".swx", ".tmp", ".bak"})
    if (EndsWith(name, scratch)) return false;
  return !Inside(path, g_Run.Capture);
}

void CHotReload::Reload(CDemo& demo, const std::set<std::string>& files) {
  bool script = false, effects = false, pictures = false;
  for (const std::string& file : files) {
    if (!IsShowFile(file)) continue; // the watcher hands over show files only; a caller may not
    int failedShaders = 0, failedTextures = 0;
    g_ScreenMessages.BeginCapture();
    const int shaders = g_Pool->ReloadShaders(file, failedShaders);
    const int textures = g_Pool->ReloadTextures(file, failedTextures);
    const std::string reasons = g_ScreenMessages.EndCapture();
    if (shaders + textures == 0) {
      const std::string name = std::filesystem::path(file).filename().string();
      (StrEqualNoCase(name.c_str(), "demo.lua") == 0 ? script : effects) = true;
      continue;
    }
    if (failedShaders + failedTextures == 0) {
      LogPrint("Reloaded %s\n", ShowName(file).c_str());
      pictures = pictures || textures > 0;
      g_ScreenMessages.Unpin(file);
      continue;
    }
    // The reasons were logged as the load failed; the screen keeps them until a good save.
    const std::string failure = "ERR: Can't reload " + ShowName(file) + ", the last good version stays\n";
    LogPrint("%s", failure.c_str());
    g_ScreenMessages.Pin(file, failure + reasons);
  }
  if (script) {
    LogPrint("Reloading the script\n");
    demo.ReloadScript();
  } else if (effects) {
    LogPrint("Reloading the effects\n");
    demo.ReloadEffects();
  } else if (pictures) {
    demo.Seek(demo.ShowTime()); // an FX draws its target again only when shown anew
  }
}
