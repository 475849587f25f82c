// Effect files: the preprocessor and the declaration parser, as D3DX reads a file before compiling it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/d3dx9/effect_parser.h"
#include "platform/d3dx9/effect_preprocessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  PreprocessedSource source = PreprocessSource(text, "fuzz.fx", {{"FUZZ", "1"}});
  if (!source.Ok) return 0;
  EffectModel model;
  std::string messages;
  ParseEffect(source, model, messages);
  return 0;
}
