#pragma once
// A JPEG file's start and Huffman tables, checked as stb_image reads them.
#include <cstddef>

#include "platform/system/win_types.h"

// stb_image (as packaged here) builds a Huffman table from however many codes the file declares, writing past
// its 256-entry arrays when they add up to more. False when a table of the file declares more than 256 codes;
// true for every other file, JPEG or not (stb_image refuses what else is wrong itself).
bool JpegHuffmanTablesFit(const BYTE* data, UINT size);

// Where a JPEG file's data begins, past its start-of-image marker and any fill bytes (0xFF) before that;
// 0 when the file does not begin as stb_image takes a JPEG to.
size_t PastJpegStart(const BYTE* data, UINT size);
