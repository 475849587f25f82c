/*
 * Keeps a last-in, first-out stack of working directories, so that nested loads each return to
 * where they started.
 */
#include "base/directory_stack.h"

#include <string>
#include <vector>

#include "platform/system/current_directory.h"

namespace {
std::vector<std::string> Saved; // grows as deep as loading nests
}

bool PushDir(const char* name) {
  char current[4096];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  // When the query fails, "." is saved, so the matching pop changes nothing.
  Saved.emplace_back(length ? current : ".");
  return name && SetCurrentDirectoryA(name);
}

void PopDir() {
  if (Saved.empty()) return;
  SetCurrentDirectoryA(Saved.back().c_str());
  Saved.pop_back();
}

int DirDepth() { return static_cast<int>(Saved.size()); }
