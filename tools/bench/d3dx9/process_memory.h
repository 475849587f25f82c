#pragma once
// This process's resident memory, for benchmarks that report what a load costs.
#include <cstring>
#include <fstream>
#include <string>

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
inline double StatusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const size_t length = std::strlen(field);
  while (std::getline(status, line))
    if (line.compare(0, length, field) == 0 && line[length] == ':') return std::stod(line.substr(length + 1)) / 1024;
  return 0;
}

// Starts a new peak: the kernel sets the high-water mark back to the current resident size.
inline void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }
