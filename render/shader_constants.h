#pragma once
// The engine's named shader values (target size, layer alpha, time, spectrum, camera, randoms, free
// variables) in one block of floats, addressed through a table of 41 entries.
#include <cstdint>

struct TShaderConstant {
  int32_t Offset;
  int32_t Count;
  char Name[52];
};

constexpr int kShaderConstantCount = 41;

// Indices of the table's entries, in table order.
enum ShaderConstantIndex {
  SC_INVSCREENW, SC_INVSCREENH, SC_ALPHA, SC_TIME, SC_SINTIME,
  SC_WAVE, SC_WAVEFREQ1, SC_WAVEFREQ2, SC_WAVEFREQ3, SC_WAVEFREQ4, SC_WAVEFREQ5,
  SC_FOV, SC_CAMERAPOSITION, SC_DIRECTION, SC_LIGHTINTENS, SC_DUMMY2,
  SC_VIEW, SC_PROJECTION, SC_VIEWPROJECTION, SC_WORLD, SC_WORLDVIEWPROJECTION,
  SC_RAND1, SC_RAND2, SC_RAND3, SC_RAND4,
  SC_VAR1, // VAR1 to VAR16 follow
};
constexpr int kShaderConstantBlockFloats = 480;

extern TShaderConstant ShaderConstants[kShaderConstantCount];
extern float* ShaderConstantBlock;

void InitShaderConstants();
void FreeShaderConstants();
// index must be 0..40; out-of-range indices are a caller error (asserted in debug builds, ignored otherwise).
void SetShaderConstant(int index, const void* src);
void GetShaderConstant(int index, void* dst);
float* ShaderConstantData(int index);
// Index of the entry named name ignoring case, or -1.
int FindShaderConstant(const char* name);
