// HLSL translation requests: the first byte picks the profile, the rest is the source of the entry "main".
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3dx9/hlsl_translator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kProfiles[] = {"vs_1_1", "vs_2_0", "vs_3_0", "ps_1_1", "ps_2_0", "ps_2_a", "ps_3_0"};
  if (size < 1) return 0;
  HlslTranslationRequest request;
  request.Profile = kProfiles[data[0] % (sizeof kProfiles / sizeof kProfiles[0])];
  request.PackRowMajor = (data[0] & 0x80) != 0;
  request.Entry = "main";
  request.Source.assign(reinterpret_cast<const char*>(data + 1), size - 1);
  HlslTranslation result;
  std::vector<HlslDiagnostic> diagnostics;
  TranslateHlsl(request, result, diagnostics);
  return 0;
}
