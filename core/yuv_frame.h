#pragma once
// A captured frame in the planar 4:2:0 form the video encoders take, converted beside the renderer so that the
// encoder gets 1.5 bytes a pixel instead of 4 and has no conversion of its own to make.
#include <cstddef>
#include <cstdint>
#include <vector>

// Sizes of the planes: odd widths and heights are rounded up, as 4:2:0 needs even ones.
int EvenUp(int size);
size_t YuvFrameBytes(int width, int height);

// Converts width x height pixels of 4 bytes (B, G, R, unused; rows top first, pitch bytes apart) into planes:
// the luma plane, then the blue and the red chroma planes at half size each way (each sample the mean of a 2x2
// block), with the coefficients and limited range of ITU-R BT.601, which is what the encoder assumed of the
// untagged frames it converted itself. An odd last column or row is repeated.
void ToYuv420(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, std::vector<uint8_t>& planes);
