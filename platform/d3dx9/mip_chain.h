#pragma once
// Mip levels for images whose file brings only the top level.
#include "platform/d3dx9/decoded_image.h"

// An image of one level gets every level down to 1 x 1 in its own format, each texel the average of the
// 2 x 2 texels above it. An odd width or height drops its last column or row; a width or height of 1
// pairs each texel with itself.
void CompleteMipChain(DecodedImage* image);
