/*
 * Re-encodes each face and mip level of an image in another format, going through RGBA floats a
 * band of rows at a time, so a whole surface is never held as floats.
 */
#include "platform/d3dx9/image_convert.h"

#include <algorithm>

#include "platform/d3dx9/surface_codec.h"

void ConvertImage(DecodedImage* image, D3DFORMAT format) {
  if (image->Format == format) return;
  for (UINT face = 0; face < image->Faces; ++face) {
    for (UINT level = 0; level < image->Levels; ++level) {
      const UINT width = image->LevelWidth(level), height = image->LevelHeight(level);
      const std::vector<BYTE>& source = image->Surface(face, level);
      std::vector<BYTE> converted;
      converted.reserve(SurfaceBytes(format, width, height));
      for (UINT bandTop = 0; bandTop < height; bandTop += kBandRows) {
        // The last band may be shorter: a height of 10 with bands of 4 gives 4, 4 and 2 rows.
        const UINT bandRows = std::min(kBandRows, height - bandTop);
        const std::vector<float> rgba =
            DecodeSurface(image->Format, source.data() + SurfaceBytes(image->Format, width, bandTop), width, bandRows);
        const std::vector<BYTE> band = EncodeSurface(format, rgba.data(), width, bandRows);
        converted.insert(converted.end(), band.begin(), band.end());
      }
      image->Surface(face, level) = std::move(converted);
    }
  }
  // Set last, since every surface above is still decoded by the old format.
  image->Format = format;
}
