#include "platform/d3dx9/mip_chain.h"

#include <algorithm>
#include <utility>

#include "platform/d3dx9/surface_codec.h"

namespace {

// Averages two rows of RGBA floats into one row of half the width.
void AverageRowPair(const float* top, const float* bottom, UINT width, UINT halfWidth, float* out) {
  for (UINT x = 0; x < halfWidth; ++x) {
    const UINT left = 2 * x, right = std::min(2 * x + 1, width - 1);
    for (int c = 0; c < 4; ++c) {
      out[4 * x + c] = (top[4 * left + c] + top[4 * right + c] + bottom[4 * left + c] + bottom[4 * right + c]) / 4;
    }
  }
}

// The next level down as RGBA floats, read band by band from a surface in any format.
std::vector<float> HalveSurface(D3DFORMAT format, const BYTE* bits, UINT width, UINT height) {
  const UINT halfWidth = MipSize(width, 1), halfHeight = MipSize(height, 1);
  std::vector<float> half((size_t)halfWidth * halfHeight * 4);
  for (UINT bandTop = 0; bandTop < height; bandTop += kBandRows) {
    const UINT bandRows = std::min(kBandRows, height - bandTop);
    const std::vector<float> band =
        DecodeSurface(format, bits + SurfaceBytes(format, width, bandTop), width, bandRows);
    // A band of four rows makes two rows of the half-size level.
    for (UINT y = bandTop / 2; y < std::min(halfHeight, (bandTop + kBandRows) / 2); ++y) {
      const UINT top = 2 * y - bandTop, bottom = std::min(2 * y + 1, height - 1) - bandTop;
      AverageRowPair(&band[(size_t)top * width * 4], &band[(size_t)bottom * width * 4], width, halfWidth,
                     &half[(size_t)y * halfWidth * 4]);
    }
  }
  return half;
}

} // namespace

void CompleteMipChain(DecodedImage* image) {
  const UINT levels = FullMipLevels(image->Info.Width, image->Info.Height);
  if (image->Levels != 1 || levels == 1) return;

  std::vector<std::vector<BYTE>> surfaces;
  for (UINT face = 0; face < image->Faces; ++face) {
    std::vector<BYTE>& top = image->Surface(face, 0);
    std::vector<float> level = HalveSurface(image->Format, top.data(), image->Info.Width, image->Info.Height);
    surfaces.push_back(std::move(top));
    for (UINT index = 1; index < levels; ++index) {
      const UINT width = image->LevelWidth(index), height = image->LevelHeight(index);
      surfaces.push_back(EncodeSurface(image->Format, level.data(), width, height));
      if (index + 1 < levels) {
        // Lower levels are filtered from the unrounded floats of the level above.
        level = HalveSurface(D3DFMT_A32B32G32R32F, reinterpret_cast<const BYTE*>(level.data()), width, height);
      }
    }
  }
  image->Surfaces = std::move(surfaces);
  image->Levels = levels;
}
