/*
 * Converts one 4x4 block at a time between DXT1, DXT3 or DXT5 and sixteen RGBA texels. Decoding is
 * written out here, while stb_dxt encodes the colours and the DXT5 alpha. The 16-byte formats hold
 * eight bytes of alpha followed by an eight-byte colour block, so decoding fills in colour with
 * alpha 255 and then overwrites the alpha bytes. A format other than DXT1 and DXT3 is handled as
 * DXT5, and no state is kept between calls.
 */
#include "platform/d3dx9/dxt_codec.h"

#include <cstring> // stb_dxt uses memcpy without including it

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb_dxt.h>

namespace {

struct Rgb {
  int r, g, b;
};

// Repeats the top bits in the empty low bits so that the full range is reached: red 31 gives 248 |
// 7 = 255, and 16 gives 128 | 4 = 132.
Rgb Expand565(unsigned value) {
  const int r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
  return {(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)};
}

// Integer division drops the fraction: 255 and 0 mixed 2 to 1 give 170.
Rgb Mix(Rgb a, int weightA, Rgb b, int weightB) {
  const int total = weightA + weightB;
  return {(a.r * weightA + b.r * weightB) / total, (a.g * weightA + b.g * weightB) / total,
          (a.b * weightA + b.b * weightB) / total};
}

// Starts from the last byte, the most significant one. The result holds 32 bits, so count must not
// exceed 4.
unsigned ReadLE(const BYTE* bytes, int count) {
  unsigned value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

// The colour half of every format. DXT1 switches to three colours plus transparent black when
// colour 0 <= colour 1; DXT3 and DXT5 always use four colours.
void DecodeColorBlock(const BYTE* block, bool allowTransparent, BYTE rgba[64]) {
  const unsigned c0 = ReadLE(block, 2), c1 = ReadLE(block + 2, 2);
  const Rgb e0 = Expand565(c0), e1 = Expand565(c1);
  Rgb palette[4] = {e0, e1, {}, {}};
  bool transparentLast = false;
  if (c0 > c1 || !allowTransparent) {
    palette[2] = Mix(e0, 2, e1, 1);
    palette[3] = Mix(e0, 1, e1, 2);
  } else {
    palette[2] = Mix(e0, 1, e1, 1);
    palette[3] = {0, 0, 0};
    transparentLast = true;
  }
  const unsigned indices = ReadLE(block + 4, 4);
  for (int texel = 0; texel < 16; ++texel) {
    // Two bits per texel, with texel 0 in the lowest bits.
    const unsigned index = (indices >> (2 * texel)) & 3;
    BYTE* out = rgba + 4 * texel;
    out[0] = (BYTE)palette[index].r;
    out[1] = (BYTE)palette[index].g;
    out[2] = (BYTE)palette[index].b;
    out[3] = (transparentLast && index == 3) ? 0 : 255;
  }
}

void DecodeExplicitAlpha(const BYTE* block, BYTE rgba[64]) {
  for (int texel = 0; texel < 16; ++texel) {
    // Even texels sit in the low nibble. The factor 17 maps 0..15 onto 0..255 exactly.
    const int nibble = (block[texel / 2] >> (4 * (texel % 2))) & 15;
    rgba[4 * texel + 3] = (BYTE)(nibble * 17);
  }
}

void DecodeInterpolatedAlpha(const BYTE* block, BYTE rgba[64]) {
  const int a0 = block[0], a1 = block[1];
  int palette[8] = {a0, a1};
  if (a0 > a1) {
    // Six steps between the ends: for 255 and 0, entry 2 is 1530 / 7 = 218 and entry 7 is 36.
    for (int i = 2; i < 8; ++i) palette[i] = ((8 - i) * a0 + (i - 1) * a1) / 7;
  } else {
    for (int i = 2; i < 6; ++i) palette[i] = ((6 - i) * a0 + (i - 1) * a1) / 5;
    palette[6] = 0;
    palette[7] = 255;
  }
  // The 48 index bits exceed what ReadLE returns, so they come in two halves, the upper one
  // widened before its shift.
  const unsigned long long indices = ReadLE(block + 2, 3) | ((unsigned long long)ReadLE(block + 5, 3) << 24);
  for (int texel = 0; texel < 16; ++texel) rgba[4 * texel + 3] = (BYTE)palette[(indices >> (3 * texel)) & 7];
}

void EncodeExplicitAlpha(const BYTE rgba[64], BYTE* block) {
  for (int i = 0; i < 8; ++i) {
    // Adding 127 rounds to the nearest step: 128 becomes 2047 / 255 = 8.
    const int low = (rgba[4 * (2 * i) + 3] * 15 + 127) / 255;
    const int high = (rgba[4 * (2 * i + 1) + 3] * 15 + 127) / 255;
    block[i] = (BYTE)(low | (high << 4));
  }
}

} // namespace

UINT DxtBlockBytes(D3DFORMAT format) { return format == D3DFMT_DXT1 ? 8 : 16; }

void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, BYTE rgba[64]) {
  switch (format) {
    case D3DFMT_DXT1:
      DecodeColorBlock(block, true, rgba);
      break;
    case D3DFMT_DXT3:
      DecodeColorBlock(block + 8, false, rgba);
      // Must follow the colour decoder, which sets alpha to 255.
      DecodeExplicitAlpha(block, rgba);
      break;
    default: // DXT5
      DecodeColorBlock(block + 8, false, rgba);
      DecodeInterpolatedAlpha(block, rgba);
      break;
  }
}

void EncodeDxtBlock(D3DFORMAT format, const BYTE rgba[64], BYTE* block) {
  switch (format) {
    case D3DFMT_DXT1:
      stb_compress_dxt_block(block, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    case D3DFMT_DXT3:
      EncodeExplicitAlpha(rgba, block);
      stb_compress_dxt_block(block + 8, rgba, 0, STB_DXT_HIGHQUAL);
      break;
    default: // DXT5
      stb_compress_dxt_block(block, rgba, 1, STB_DXT_HIGHQUAL);
      break;
  }
}
