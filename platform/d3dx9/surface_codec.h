#pragma once
// Surfaces of the formats image files bring, in Direct3D memory layout (rows top first, tightly packed):
// sizes, and conversion to and from RGBA floats, which the mip-map filter and format fallbacks work in.
#include <cstddef>
#include <vector>

#include "platform/d3d9/d3d9types.h"

// A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, R8G8B8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4, X4R4G4B4, L8, A8L8,
// A32B32G32R32F, DXT1, DXT3, DXT5.
bool IsCodecFormat(D3DFORMAT format);
bool IsDxtFormat(D3DFORMAT format);
// The RGB or luminance format of a texel layout that files give as bits per texel and channel masks (the
// luminance mask in `red`, 0 for an absent or ignored alpha); D3DFMT_UNKNOWN when no codec format has it.
D3DFORMAT FormatOfMasks(bool luminance, UINT bitCount, DWORD red, DWORD green, DWORD blue, DWORD alpha);

// Bytes of one row of texels (of 4x4 blocks for DXT), rows (of blocks), and the whole surface; the last is
// also the offset of row `height` when that is a multiple of kBandRows.
UINT SurfaceRowBytes(D3DFORMAT format, UINT width);
UINT SurfaceRowCount(D3DFORMAT format, UINT height);
size_t SurfaceBytes(D3DFORMAT format, UINT width, UINT height);

// Surfaces are worked on in bands of this many rows (one row of DXT blocks), so that no large surface is
// ever held as floats at once.
constexpr UINT kBandRows = 4;

// RGBA floats, width * height * 4 of them; channels a format lacks read as 1 (alpha) or the luminance.
std::vector<float> DecodeSurface(D3DFORMAT format, const BYTE* bits, UINT width, UINT height);
// Channels are clamped to [0, 1] for integer formats and rounded to the nearest step.
std::vector<BYTE> EncodeSurface(D3DFORMAT format, const float* rgba, UINT width, UINT height);
