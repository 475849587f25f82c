/*
 * Converts packed colours and float bit patterns and multiplies matrices, without keeping state.
 */
#include "platform/d3d9/d3d_values.h"

#include <cstring>

// 0x80FF0000 gives 1, 0, 0 and 128/255, about 0.502: alpha is the top byte but goes last.
void ColorToFloats(D3DCOLOR color, float out[4]) {
  out[0] = ((color >> 16) & 0xFF) / 255.0f;
  out[1] = ((color >> 8) & 0xFF) / 255.0f;
  out[2] = (color & 0xFF) / 255.0f;
  out[3] = ((color >> 24) & 0xFF) / 255.0f;
}

float FloatFromBits(DWORD bits) {
  float value;
  // Copying the bytes avoids the undefined behaviour of a pointer cast; 0x3F800000 becomes 1.0.
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

DWORD FloatBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return bits;
}

D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}
