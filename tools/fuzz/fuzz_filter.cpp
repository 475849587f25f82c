// Filter definition files as a layout's filter element loads them: the class named by "filterclass" and what it
// reads of its own (shaders, sprite images, plug-ins, variables), on a headless device. Files the definition
// names are absent, so those loads fail the way a missing file does.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "postfx/filter.h"
#include "postfx/filter_factory.h"
#include "tools/fuzz/fuzz_headless_renderer.h"
#include "tools/fuzz/fuzz_show_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!FuzzRendererReady()) return 0;
  WriteFuzzInput("fuzz.xml", data, size);
  InFuzzShowFolder([] { std::unique_ptr<CFilter> filter(CreateFilter("fuzz.xml")); });
  return 0;
}
