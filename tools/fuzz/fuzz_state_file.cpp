// Render-state files as a shader loads them: render states and the four texture stages recorded into a state
// block on a headless device.
#include <cstddef>
#include <cstdint>

#include "render/shader.h"
#include "tools/fuzz/fuzz_headless_renderer.h"
#include "tools/fuzz/fuzz_show_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!FuzzRendererReady()) return 0;
  WriteFuzzInput("fuzz.xml", data, size);
  InFuzzShowFolder([] {
    CShader shader;
    shader.LoadStateFile("fuzz.xml");
  });
  return 0;
}
