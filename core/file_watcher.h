#pragma once
// Watches a folder and its sub-folders for files written or moved in (inotify), and hands over the changed
// files once the folder has been quiet for a moment, so that an editor's save is one change however it writes.
#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>

class CFileWatcher {
 public:
  using TClock = std::chrono::steady_clock;

  CFileWatcher() = default;
  CFileWatcher(const CFileWatcher&) = delete;
  CFileWatcher& operator=(const CFileWatcher&) = delete;
  ~CFileWatcher() { Close(); }

  // False (with the reason in error) when the folder cannot be watched. Only files wanted says yes to (all
  // when it is empty) count as changes; the others do not hold the quiet period back either.
  bool Open(const std::string& folder, std::string& error, std::function<bool(const std::string&)> wanted = {});
  void Close();
  // Never waits. The absolute names of the files changed since the last hand-over, once quiet has passed
  // since the last change; empty otherwise.
  std::set<std::string> Changes(TClock::duration quiet);

 private:
  void Watch(const std::string& folder);
  void ReadEvents();

  int Descriptor = -1;
  std::function<bool(const std::string&)> Wanted;
  std::map<int, std::string> Folders; // by watch descriptor
  std::set<std::string> Pending;
  TClock::time_point LastChange;
};
