#pragma once
// Image files held in memory, decoded into texture surfaces: DDS through our own reader, everything else
// through stb_image.
#include <string>

#include "platform/d3dx9/decoded_image.h"

// Reads the header only. D3DXERR_INVALIDDATA for data no reader recognises or with absurd dimensions.
HRESULT ReadImageInfo(const void* data, UINT size, D3DXIMAGE_INFO* info);

// Surface formats: DDS keeps its own (see ReadDds); other files give L8 (grey), A8L8 (grey and alpha),
// X8R8G8B8 (colour), A8R8G8B8 (colour and alpha) or A32B32G32R32F (HDR), with one mip level.
HRESULT DecodeImage(const void* data, UINT size, DecodedImage* image);

// Why an image file that failed to load was refused, in the decoder's words where it has some: "unknown image
// type", "9000 x 1 pixels, larger than the largest texture the device makes (8192 x 8192)", "truncated or corrupt
// image data".
std::string DescribeImageFailure(const void* data, UINT size);
