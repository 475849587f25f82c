#pragma once
// DXT1, DXT3 and DXT5 (S3TC) blocks: 4x4 texels in 8 (DXT1) or 16 bytes.
#include "platform/d3d9/d3d9types.h"

// Bytes of one 4x4 block: 8 for DXT1, 16 for DXT3 and DXT5.
UINT DxtBlockBytes(D3DFORMAT format);

// Decodes one block into 16 texels, row by row, each as the bytes R, G, B, A.
void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, BYTE rgba[64]);

// Encodes 16 texels (R, G, B, A bytes, row by row) into one block.
void EncodeDxtBlock(D3DFORMAT format, const BYTE rgba[64], BYTE* block);
