#include "tools/check/picture_check.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "fx/fx_image.h"
#include "platform/d3dx9/image_decode.h"
#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"

namespace {

// Whether the decoded picture has colour somewhere but an alpha of 0 everywhere.
bool HiddenByItsAlpha(const DecodedImage& image) {
  if (image.Surfaces.empty()) return false;
  const std::vector<BYTE>& pixels = image.Surfaces[0];
  size_t step = 0, alphaAt = 0;
  if (image.Format == D3DFMT_A8R8G8B8) {
    step = 4; // B, G, R, A
    alphaAt = 3;
  } else if (image.Format == D3DFMT_A8L8) {
    step = 2; // L, A
    alphaAt = 1;
  } else {
    return false; // no alpha channel
  }
  bool colour = false;
  for (size_t i = 0; i + step <= pixels.size(); i += step) {
    if (pixels[i + alphaAt] != 0) return false;
    for (size_t c = 0; c < alphaAt; ++c) colour = colour || pixels[i + c] != 0;
  }
  return colour;
}

} // namespace

void CheckPictures(CFX* fx, const std::string& folder, const TSource& where, CCheckReport& report) {
  const auto* image = dynamic_cast<const CFXImage*>(fx);
  if (!image) return;
  for (const std::string& name : image->ImageNames) {
    // A pipe or a device under a picture's name would block the read; the player refuses it too.
    const std::string path = ResolveDataPath(folder + "/" + name);
    if (!ReadRefusal(path).empty()) continue;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage decoded;
    if (bytes.empty() || FAILED(DecodeImage(bytes.data(), static_cast<UINT>(bytes.size()), &decoded))) continue;
    if (HiddenByItsAlpha(decoded))
      report.Warning(where, "picture " + name + " has colour but an alpha of 0 in every pixel: its layer shows "
                                "nothing of it (every blend mode weighs a layer by its alpha); save it without alpha");
  }
}
