/*
 * Converts whole surfaces between their Direct3D byte layout and RGBA floats, and works out their
 * sizes. Formats take one of three paths: packed integer formats are driven by one table of bit
 * fields, A32B32G32R32F is copied raw, and DXT goes block by block through the DXT codec.
 * DecodeSurface and EncodeSurface pick the path and allocate the result, sized by the same row
 * arithmetic that callers can ask for. No state is kept between calls. Callers must check a format
 * with IsCodecFormat first, because the size and conversion functions dereference the table lookup
 * without testing it.
 */
#include "platform/d3dx9/surface_codec.h"

#include <algorithm>
#include <cstring>

#include "platform/d3dx9/dxt_codec.h"

namespace {

// Where a channel sits once the texel's bytes are joined into one integer: `shift` counts from the
// lowest bit.
struct Field {
  int shift, bits; // bits 0: the format has no such channel
};

// An integer format packed into 1 to 4 little-endian bytes per texel.
struct PackedFormat {
  D3DFORMAT format;
  UINT bytes;
  Field r, g, b, a;
  bool alphaIgnored; // X formats: the bits exist, read as opaque, written as ones
  bool luminance;    // r holds the luminance, g and b are unused
};

// Adding a row is enough to make a packed format decodable, encodable and findable by its masks. A
// and X variants share colour fields and differ in alphaIgnored, which is what lets FormatOfMasks
// tell them apart.
const PackedFormat kPackedFormats[] = {
    {D3DFMT_A8R8G8B8, 4, {16, 8}, {8, 8}, {0, 8}, {24, 8}, false, false},
    {D3DFMT_X8R8G8B8, 4, {16, 8}, {8, 8}, {0, 8}, {24, 8}, true, false},
    {D3DFMT_A8B8G8R8, 4, {0, 8}, {8, 8}, {16, 8}, {24, 8}, false, false},
    {D3DFMT_X8B8G8R8, 4, {0, 8}, {8, 8}, {16, 8}, {24, 8}, true, false},
    {D3DFMT_R8G8B8, 3, {16, 8}, {8, 8}, {0, 8}, {0, 0}, false, false},
    {D3DFMT_R5G6B5, 2, {11, 5}, {5, 6}, {0, 5}, {0, 0}, false, false},
    {D3DFMT_X1R5G5B5, 2, {10, 5}, {5, 5}, {0, 5}, {15, 1}, true, false},
    {D3DFMT_A1R5G5B5, 2, {10, 5}, {5, 5}, {0, 5}, {15, 1}, false, false},
    {D3DFMT_A4R4G4B4, 2, {8, 4}, {4, 4}, {0, 4}, {12, 4}, false, false},
    {D3DFMT_X4R4G4B4, 2, {8, 4}, {4, 4}, {0, 4}, {12, 4}, true, false},
    {D3DFMT_L8, 1, {0, 8}, {0, 0}, {0, 0}, {0, 0}, false, true},
    {D3DFMT_A8L8, 2, {0, 8}, {0, 0}, {0, 0}, {8, 8}, false, true},
};

// Null for the float and DXT formats as well as for unknown ones, so callers that dereference the
// result must have ruled those out.
const PackedFormat* FindPacked(D3DFORMAT format) {
  for (const PackedFormat& packed : kPackedFormats) {
    if (packed.format == format) return &packed;
  }
  return nullptr;
}

// Green of R5G6B5, {5, 6}, gives 63 << 5 = 0x7e0; a channel with 0 bits gives 0, which matches an
// absent mask.
DWORD Mask(Field field) { return ((1u << field.bits) - 1) << field.shift; }

constexpr UINT kFloatTexelBytes = 16; // A32B32G32R32F: R, G, B, A floats in that order

// The largest field value maps to exactly 1: in 5 bits, 31 reads as 1.0 and 16 as 16/31. A field
// of 0 bits would divide 0 by 0, so DecodePacked does not ask for one.
float ReadField(uint32_t texel, Field field) {
  const uint32_t max = (1u << field.bits) - 1;
  return (float)((texel >> field.shift) & max) / (float)max;
}

// Adding 0.5 before the cast rounds to the nearest step: 0.5 in 5 bits is 15.5 + 0.5 = 16. A field
// of 0 bits comes out as 0 and leaves the texel unchanged.
uint32_t WriteField(float value, Field field) {
  const uint32_t max = (1u << field.bits) - 1;
  const float clamped = std::min(std::max(value, 0.0f), 1.0f);
  // std::max and std::min, with the arguments in this order, pass NaN through, so the comparison
  // has to catch it before the cast, which is undefined for NaN.
  const uint32_t step = clamped >= 0.0f ? (uint32_t)(clamped * (float)max + 0.5f) : 0; // NaN gives 0
  return std::min(step, max) << field.shift;
}

void DecodePacked(const PackedFormat& packed, const BYTE* bits, size_t texels, float* rgba) {
  for (size_t i = 0; i < texels; ++i, bits += packed.bytes, rgba += 4) {
    uint32_t texel = 0;
    // Joining byte by byte keeps the result independent of host byte order and alignment, and
    // handles 3-byte texels. For R5G6B5, bytes 00 f8 become 0xf800, which is red 31.
    for (UINT byte = 0; byte < packed.bytes; ++byte) texel |= (uint32_t)bits[byte] << (8 * byte);
    rgba[0] = ReadField(texel, packed.r);
    rgba[1] = packed.luminance ? rgba[0] : ReadField(texel, packed.g);
    rgba[2] = packed.luminance ? rgba[0] : ReadField(texel, packed.b);
    rgba[3] = (packed.a.bits == 0 || packed.alphaIgnored) ? 1.0f : ReadField(texel, packed.a);
  }
}

void EncodePacked(const PackedFormat& packed, const float* rgba, size_t texels, BYTE* bits) {
  for (size_t i = 0; i < texels; ++i, bits += packed.bytes, rgba += 4) {
    uint32_t texel;
    if (packed.luminance) {
      // Decoding copies the luminance into all three colours, so their plain average gives it back
      // on encoding.
      texel = WriteField((rgba[0] + rgba[1] + rgba[2]) / 3.0f, packed.r);
    } else {
      texel = WriteField(rgba[0], packed.r) | WriteField(rgba[1], packed.g) | WriteField(rgba[2], packed.b);
    }
    // Skipped for formats without alpha bits. X formats get 1.0 here, which sets all their unused
    // bits.
    if (packed.a.bits != 0) texel |= WriteField(packed.alphaIgnored ? 1.0f : rgba[3], packed.a);
    for (UINT byte = 0; byte < packed.bytes; ++byte) bits[byte] = (BYTE)(texel >> (8 * byte));
  }
}

BYTE ToByte(float value) { return (BYTE)WriteField(value, {0, 8}); }

// `bits` moves on one block per inner step, so blocks are read left to right, then top to bottom,
// with no gaps. Each block decodes to 16 texels of 4 bytes, even where the surface needs fewer.
void DecodeDxt(D3DFORMAT format, const BYTE* bits, UINT width, UINT height, float* rgba) {
  const UINT blockBytes = DxtBlockBytes(format);
  BYTE texels[64];
  for (UINT blockY = 0; blockY < height; blockY += 4) {
    for (UINT blockX = 0; blockX < width; blockX += 4, bits += blockBytes) {
      DecodeDxtBlock(format, bits, texels);
      // Blocks on the right and bottom edges may hang over the surface.
      for (UINT y = blockY; y < std::min(blockY + 4, height); ++y) {
        for (UINT x = blockX; x < std::min(blockX + 4, width); ++x) {
          // Texel (5, 2) lies in the block at (4, 0), at column 1 and row 2, so its bytes start at
          // 4 * (4 * 2 + 1) = 36.
          const BYTE* texel = texels + 4 * (4 * (y - blockY) + (x - blockX));
          for (int c = 0; c < 4; ++c) rgba[4 * ((size_t)y * width + x) + c] = texel[c] / 255.0f;
        }
      }
    }
  }
}

void EncodeDxt(D3DFORMAT format, const float* rgba, UINT width, UINT height, BYTE* bits) {
  const UINT blockBytes = DxtBlockBytes(format);
  BYTE texels[64];
  for (UINT blockY = 0; blockY < height; blockY += 4) {
    for (UINT blockX = 0; blockX < width; blockX += 4, bits += blockBytes) {
      // Edge blocks repeat the last row and column so the encoder sees no foreign colours.
      for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
          // For width 6, the block at column 4 takes columns 4, 5, 5, 5. The subtractions cannot
          // wrap, because the outer loops do not run for a width or height of 0.
          const size_t source = (size_t)std::min(blockY + y, height - 1) * width + std::min(blockX + x, width - 1);
          for (int c = 0; c < 4; ++c) texels[4 * (4 * y + x) + c] = ToByte(rgba[4 * source + c]);
        }
      }
      EncodeDxtBlock(format, texels, bits);
    }
  }
}

} // namespace

bool IsDxtFormat(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool IsCodecFormat(D3DFORMAT format) {
  return FindPacked(format) || format == D3DFMT_A32B32G32R32F || IsDxtFormat(format);
}

// Green and blue masks are not compared for luminance formats. With 16 bits and colour masks
// 0x7c00, 0x3e0 and 0x1f, an alpha mask of 0x8000 finds A1R5G5B5 and 0 finds X1R5G5B5.
D3DFORMAT FormatOfMasks(bool luminance, UINT bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha) {
  for (const PackedFormat& packed : kPackedFormats) {
    if (packed.luminance != luminance || packed.bytes * 8 != bitCount || Mask(packed.r) != red) continue;
    if (!luminance && (Mask(packed.g) != green || Mask(packed.b) != blue)) continue;
    if ((packed.alphaIgnored ? 0 : Mask(packed.a)) == alpha) return packed.format;
  }
  return D3DFMT_UNKNOWN;
}

// DXT widths round up to whole blocks: width 6 in DXT1 is (6 + 3) / 4 = 2 blocks of 8 bytes, 16 in
// all.
UINT SurfaceRowBytes(D3DFORMAT format, UINT width) {
  if (IsDxtFormat(format)) return (width + 3) / 4 * DxtBlockBytes(format);
  if (format == D3DFMT_A32B32G32R32F) return width * kFloatTexelBytes;
  return width * FindPacked(format)->bytes;
}

UINT SurfaceRowCount(D3DFORMAT format, UINT height) { return IsDxtFormat(format) ? (height + 3) / 4 : height; }

// Widened before multiplying, so the total is not limited to 32 bits where size_t is wider.
size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height) {
  return (size_t)SurfaceRowBytes(format, width) * SurfaceRowCount(format, height);
}

// `bits` must hold at least SurfaceBytes of the same format and size. Float surfaces are copied as
// they are, so values outside [0, 1] survive.
std::vector<float> DecodeSurface(D3DFORMAT format, const BYTE* bits, UINT width, UINT height) {
  std::vector<float> rgba((size_t)width * height * 4);
  if (IsDxtFormat(format)) {
    DecodeDxt(format, bits, width, height, rgba.data());
  } else if (format == D3DFMT_A32B32G32R32F) {
    std::memcpy(rgba.data(), bits, rgba.size() * sizeof(float));
  } else {
    DecodePacked(*FindPacked(format), bits, (size_t)width * height, rgba.data());
  }
  return rgba;
}

// `rgba` must hold width * height * 4 floats. The buffer is sized up front by SurfaceBytes, and
// the encoders fill it exactly.
std::vector<BYTE> EncodeSurface(D3DFORMAT format, const float* rgba, UINT width, UINT height) {
  std::vector<BYTE> bits(SurfaceBytes(format, width, height));
  if (IsDxtFormat(format)) {
    EncodeDxt(format, rgba, width, height, bits.data());
  } else if (format == D3DFMT_A32B32G32R32F) {
    std::memcpy(bits.data(), rgba, bits.size());
  } else {
    EncodePacked(*FindPacked(format), rgba, (size_t)width * height, bits.data());
  }
  return bits;
}
