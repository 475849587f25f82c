/*
 * Watches a folder tree through inotify and reports changed file paths in settled batches. Open
 * sets one watch per folder; the caller then polls Changes, which drains the kernel's queue into
 * Pending and hands the set over once it has been quiet long enough. Folders maps each watch back
 * to its path, because an event carries only a name within its folder.
 */
#include "core/file_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// IN_MOVED_TO catches programs that save to a temporary file and rename it; IN_CREATE serves new
// folders.
constexpr uint32_t kFileEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

} // namespace

bool CFileWatcher::Open(const std::string& folder, std::string& error,
                        std::function<bool(const std::string&)> wanted) {
  Close();
  Wanted = std::move(wanted);
  Descriptor = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (Descriptor < 0) {
    error = std::string("inotify: ") + std::strerror(errno);
    return false;
  }
  std::error_code code;
  const std::string root = std::filesystem::weakly_canonical(std::filesystem::absolute(folder, code), code).string();
  Watch(root);
  // Watch returns no result, so an empty map is the sign that even the root was refused.
  if (Folders.empty()) {
    error = "cannot watch " + root;
    Close();
    return false;
  }
  return true;
}

void CFileWatcher::Close() {
  if (Descriptor >= 0) close(Descriptor); // closing drops every watch with it
  Descriptor = -1;
  Folders.clear();
  Pending.clear();
}

// inotify does not descend into subfolders, so each gets its own watch. Symbolic links are
// skipped, which keeps a link to a parent from recursing endlessly. A folder that cannot be
// watched is left out with its subtree.
void CFileWatcher::Watch(const std::string& folder) {
  const int watch = inotify_add_watch(Descriptor, folder.c_str(), kFileEvents | IN_ONLYDIR);
  if (watch < 0) return;
  Folders[watch] = folder;
  std::error_code code;
  for (std::filesystem::directory_iterator it(folder, code), end; !code && it != end; it.increment(code))
    if (it->is_directory(code) && !it->is_symlink(code)) Watch(it->path().string());
}

void CFileWatcher::ReadEvents() {
  alignas(inotify_event) char buffer[8192];
  for (;;) {
    const ssize_t length = read(Descriptor, buffer, sizeof buffer);
    // The descriptor is non-blocking, so an empty queue ends the loop with -1 instead of waiting.
    if (length <= 0) return;
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      // Records vary in size, with len bytes of name after the header. Stepping on here lets every
      // continue below reach the next record.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto folder = Folders.find(event->wd);
      if (folder == Folders.end() || event->len == 0) continue;
      const std::string path = (std::filesystem::path(folder->second) / event->name).string();
      if (event->mask & IN_ISDIR) {
        if (event->mask & (IN_CREATE | IN_MOVED_TO)) Watch(path); // a new folder's files are watched too
        continue;
      }
      // A created file is announced again when it is closed after writing.
      if ((event->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && (!Wanted || Wanted(path))) {
        Pending.insert(path);
        LastChange = TClock::now();
      }
    }
  }
}

std::set<std::string> CFileWatcher::Changes(TClock::duration quiet) {
  if (Descriptor < 0) return {};
  ReadEvents();
  // With a quiet time of 200 ms, changes read at 0 and 150 ms come out together from 350 ms on.
  if (Pending.empty() || TClock::now() - LastChange < quiet) return {};
  std::set<std::string> changes;
  changes.swap(Pending);
  return changes;
}
