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
