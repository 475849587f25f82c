// Layout files as CLoadFX loads them, with no graphics device: the FX definition and its class's own content
// (FXColor, FXImage with its image list), the saved settings and the filter element. Image files and filter
// definitions are absent here, so those loads fail the way a missing file does.
#include <cstddef>
#include <cstdint>

#include "core/layer_manager.h"
#include "core/layout.h"
#include "tools/fuzz/fuzz_show_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The input is also an image list, for an FXImage that names effects/list.nil (read with the same file reader).
  WriteFuzzInput("Layouts/fuzz.xml", data, size);
  WriteFuzzInput("effects/list.nil", data, size);
  InFuzzShowFolder([] {
    CLayerManager layers;
    LoadLayout(layers, "fuzz.xml");
  });
  return 0;
}
