#pragma once
// The show folder a harness writes its input into, for readers that take a file name. It lies in memory
// (/dev/shm) where there is such a file system: writing files to a disk for every input took most of a
// harness's time. Kept for the whole run (never destroyed, so that the clean-up at exit can still read it).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::string& FuzzShowFolder() {
  static const std::string* const folder = [] {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string name = base + "/vexa_fuzz_XXXXXX";
    if (!mkdtemp(name.data())) return new std::string(base);
    std::atexit([] { // the folder goes with the run; a crash leaves it
      std::error_code error;
      std::filesystem::remove_all(FuzzShowFolder(), error);
    });
    return new std::string(name);
  }();
  return *folder;
}

// Writes the input as `name` (a path inside the show folder, its folders made as needed).
inline void WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size) {
  const std::filesystem::path path = std::filesystem::path(FuzzShowFolder()) / name;
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

// Runs the reader inside the show folder, as the player does; the fuzzer reads its corpus by the paths it was
// given, which may be relative, so its own folder is given back.
template <typename F>
void InFuzzShowFolder(F read) {
  const std::filesystem::path caller = std::filesystem::current_path();
  if (chdir(FuzzShowFolder().c_str()) != 0) return;
  read();
  std::filesystem::current_path(caller);
}
