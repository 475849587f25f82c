// Material files as a scene's objects load them: the definition with its texture stages and flags and its shader,
// on a headless device; a file that is no definition is taken as the picture of a one-stage material.
#include <cstddef>
#include <cstdint>

#include "scene/material.h"
#include "tools/fuzz/fuzz_headless_renderer.h"
#include "tools/fuzz/fuzz_show_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!FuzzRendererReady()) return 0;
  WriteFuzzInput("fuzz.xml", data, size);
  InFuzzShowFolder([] {
    CMaterial material;
    if (material.Load("fuzz.xml")) material.End();
  });
  return 0;
}
