#pragma once
// Conversions of Direct3D values the device needs in several places.
#include "platform/d3d9/d3d9types.h"

// D3DCOLOR (0xAARRGGBB) to r, g, b, a in 0..1.
void ColorToFloats(D3DCOLOR color, float out[4]);
// A float render or stage state: the DWORD holds the float's bits.
float FloatFromBits(DWORD bits);
DWORD FloatBits(float value);
// a * b in Direct3D's row-vector convention (apply a, then b).
D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b);
