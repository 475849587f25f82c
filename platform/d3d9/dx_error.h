#pragma once
// Symbolic names of Direct3D and D3DX result codes, for log lines.
#include "platform/system/win_types.h"

// "D3DERR_NOTAVAILABLE" for D3DERR_NOTAVAILABLE; "UNKNOWN" for a code without a name.
const char* DXErrorName(HRESULT hr);
