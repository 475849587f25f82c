#pragma once
// A check of a PGM or PPM file's header before stb_image reads it.
#include "platform/system/win_types.h"

// stb_image reads a PNM header's width, height and largest value into an int with no bound, which overflows
// (undefined behaviour) on a number past INT_MAX. False when one of those numbers is too large; true for every
// other file, PNM or not (stb_image refuses what else is wrong itself).
bool PnmHeaderNumbersFit(const BYTE* data, UINT size);
