#pragma once
// Shared by the effect tests: a private translation cache folder, fixture paths, effect loading with messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/d3dx9/d3dx9effect.h"

// Every test process translates into its own cache folder, never the user's.
inline std::string TestCacheDirectory() {
  static const std::string directory = [] {
    std::string path = (std::filesystem::temp_directory_path() / ("vexa-effect-test-" + std::to_string(getpid()))).string();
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
  std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vexa-effect-src-" + std::to_string(getpid()));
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
