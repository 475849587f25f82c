// Layout files as CLoadFX loads them, with no graphics device: the FX definition and its class's own content
// (FXColor, FXImage with its image list), the saved settings and the filter element. Image files and filter
// definitions are absent here, so those loads fail the way a missing file does.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/layer_manager.h"
#include "core/layout.h"

namespace {

// The show folder: the input is written as Layouts/fuzz.xml, and again as effects/list.nil for an FXImage
// that names it (an image list is read with the same file reader). It lies in memory (/dev/shm) where there is
// such a file system: writing two files to a disk for every input took most of the harness's time.
// Kept for the whole run (never destroyed, so that the clean-up at exit can still read it).
const std::string& ShowFolder() {
  static const std::string* const folder = [] {
    const std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    std::string name = base + "/vexa_fuzz_layout_XXXXXX";
    if (!mkdtemp(name.data())) return new std::string(base);
    std::filesystem::create_directories(name + "/Layouts");
    std::filesystem::create_directories(name + "/effects");
    std::atexit([] { // the folder goes with the run; a crash leaves it
      std::error_code error;
      std::filesystem::remove_all(ShowFolder(), error);
    });
    return new std::string(name);
  }();
  return *folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = ShowFolder();
  // The fuzzer reads its corpus by the paths it was given, which may be relative: its folder is given back.
  const std::filesystem::path caller = std::filesystem::current_path();
  if (chdir(folder.c_str()) != 0) return 0;
  Write(folder + "/Layouts/fuzz.xml", data, size);
  Write(folder + "/effects/list.nil", data, size);
  CLayerManager layers;
  LoadLayout(layers, "fuzz.xml");
  std::filesystem::current_path(caller);
  return 0;
}
