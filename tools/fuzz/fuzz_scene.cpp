// Scene files as the loader takes them, with no graphics device (materials are then left out): the reader,
// the builder that repairs what it can, and the objects and camera evaluated across the scene's frames. A file
// the reader accepts must also be written back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scene/scene.h"
#include "scene/scene_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TSceneFile records;
  std::string error;
  if (!ReadSceneFile(data, size, &records, &error)) return 0;
  std::vector<uint8_t> written;
  if (!WriteSceneFile(records, &written, &error) || written.size() > size ||
      std::memcmp(written.data(), data, written.size()) != 0)
    __builtin_trap(); // the reader and the writer are no longer exact inverses
  CScene scene;
  scene.Build(records, "fuzz.scene");
  for (float seconds : {-1.0f, 0.0f, 0.5f, 3.0f, 1e6f}) scene.SetTime(seconds);
  return 0;
}
