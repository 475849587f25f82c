/*
 * Keeps a process-wide stack of working directories: entering one saves the directory being left,
 * and popping goes back to the last saved.
 */
#include "base/directory_stack.h"

#include <string>
#include <vector>

#include "platform/system/current_directory.h"

namespace {

std::vector<std::string> Saved; // grows as deep as loading nests
} // namespace

std::string CurrentDir() {
  char current[4096];
  DWORD length = GetCurrentDirectoryA(sizeof current, current);
  return length ? current : ".";
}

bool PushDir(const char* name) {
  Saved.push_back(CurrentDir());
  return name && SetCurrentDirectoryA(name);
}

void PopDir() {
  // An unmatched pop changes nothing; back() on an empty vector would be undefined.
  if (Saved.empty()) return;
  SetCurrentDirectoryA(Saved.back().c_str());
  Saved.pop_back();
}

int DirDepth() { return static_cast<int>(Saved.size()); }

std::string ShowDir() { return Saved.empty() ? CurrentDir() : Saved.front(); }
