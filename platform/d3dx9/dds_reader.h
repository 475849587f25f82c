#pragma once
// DirectDraw Surface files: uncompressed 32, 24, 16 and 8-bit formats, DXT1/3/5, mip levels, cube maps.
#include "platform/d3dx9/decoded_image.h"

bool IsDdsFile(const void* data, UINT size);

// D3DXERR_INVALIDDATA for a truncated file, absurd dimensions, a volume texture or an unknown format.
HRESULT ReadDdsInfo(const void* data, UINT size, D3DXIMAGE_INFO* info);

// The file's own surfaces, except that 24-bit R8G8B8 becomes X8R8G8B8 (no Direct3D 9 texture has it).
HRESULT ReadDds(const void* data, UINT size, DecodedImage* image);
