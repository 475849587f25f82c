#pragma once
// Flexible vertex formats as vertex declarations (stream 0, elements in the FVF's fixed order).
#include <vector>

#include "platform/d3d9/d3d9types.h"

// False for an FVF that has no position or sets bits this device does not know.
bool ElementsFromFVF(DWORD fvf, std::vector<D3DVERTEXELEMENT9>& elements);
