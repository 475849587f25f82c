#pragma once
// Changing the format of a decoded image, for devices that lack the file's own.
#include "platform/d3dx9/decoded_image.h"

void ConvertImage(DecodedImage* image, D3DFORMAT format);
