#pragma once
// Show files changed while the show runs: a shader loads again into its id (the last good one keeps drawing
// when the new file fails, its error shown on screen until a good save), an image into its texture, a changed
// "demo.lua" runs the script again, and any other show file builds the effects again from their layouts. The
// show then stands at the time it had.
#include <set>
#include <string>

#include "core/file_watcher.h"

class CDemo;

class CHotReload {
 public:
  // Watches the show folder (the working directory); false, logged, when it cannot.
  bool Watch();
  // Once per frame: the changes the watcher hands over after its quiet period.
  void Poll(CDemo& demo);
  // The absolute names of changed files, as the watcher hands them over.
  void Reload(CDemo& demo, const std::set<std::string>& files);

 private:
  // False when the file is not the show's: the log, an editor's scratch file, a captured frame.
  static bool IsShowFile(const std::string& path);

  CFileWatcher Watcher;
};
