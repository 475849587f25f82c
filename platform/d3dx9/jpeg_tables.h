#pragma once
// A check of a JPEG file's Huffman tables before stb_image reads them.
#include "platform/system/win_types.h"

// stb_image (as packaged here) builds a Huffman table from however many codes the file declares, writing past
// its 256-entry arrays when they add up to more. False when a table of the file declares more than 256 codes;
// true for every other file, JPEG or not (stb_image refuses what else is wrong itself).
bool JpegHuffmanTablesFit(const BYTE* data, UINT size);
