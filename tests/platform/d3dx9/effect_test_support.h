#pragma once
// Shared by the effect tests: a private translation cache folder, fixture paths, effect loading with messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include "platform/d3dx9/d3dx9effect.h"

// A folder of this test process under the temporary directory, removed when the process ends.
inline std::filesystem::path ProcessFolder(const std::string& kind) {
  struct Folder {
    std::filesystem::path Path;
    ~Folder() {
      std::error_code error;
      std::filesystem::remove_all(Path, error);
    }
  };
  static std::map<std::string, Folder> folders;
  Folder& folder = folders[kind];
  if (folder.Path.empty())
    folder.Path = std::filesystem::temp_directory_path() / ("vexa-effect-" + kind + "-" + std::to_string(getpid()));
  return folder.Path;
}

// Every test process translates into its own cache folder, never the user's.
inline std::string TestCacheDirectory() {
  static const std::string directory = [] {
    std::string path = ProcessFolder("cache").string();
    setenv("XDG_CACHE_HOME", path.c_str(), 1);
    return path + "/vexa/shaders";
  }();
  return directory;
}

inline std::string ShaderFixture(const std::string& name) {
  const char* root = std::getenv("VEXA_SOURCE_DIR");
  return std::string(root ? root : ".") + "/tests/platform/d3dx9/shaders/" + name;
}

// Writes `text` to a file of that name in a scratch folder and returns its path.
inline std::string WriteScratchFile(const std::string& name, const std::string& text) {
  std::filesystem::path folder = ProcessFolder("src");
  std::filesystem::create_directories(folder / std::filesystem::path(name).parent_path());
  std::ofstream(folder / name, std::ios::binary) << text;
  return (folder / name).string();
}

inline std::string BufferText(ID3DXBuffer* buffer) {
  if (!buffer) return {};
  std::string text = static_cast<const char*>(buffer->GetBufferPointer());
  buffer->Release();
  return text;
}
