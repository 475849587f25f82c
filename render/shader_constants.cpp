/*
 * Stores the values that effects read by name in one float block. InitShaderConstants lays out the
 * table and allocates the block; after that the setters and getters reach a value through its
 * entry's offset and count. CShader looks a parameter's name up once, when the effect loads, and
 * fetches the data pointer at every Begin. The table must therefore be filled before the first
 * effect is loaded.
 */
#include "render/shader_constants.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "base/text.h"

TShaderConstant ShaderConstants[kShaderConstantCount];
float* ShaderConstantBlock = nullptr;

namespace {

struct Entry {
  const char* Name;
  int32_t Count;
};

// In table order; offsets follow from the counts, tiling the first 120 floats.
const Entry kEntries[] = {
    {"INVSCREENW", 1}, {"INVSCREENH", 1},     {"ALPHA", 1},       {"TIME", 1},
    {"SINTIME", 1},    {"WAVE", 1},           {"WAVEFREQ1", 1},   {"WAVEFREQ2", 1},
    {"WAVEFREQ3", 1},  {"WAVEFREQ4", 1},      {"WAVEFREQ5", 1},   {"FOV", 1},
    {"CAMERAPOSITION", 3}, {"DIRECTION", 3},  {"LIGHTINTENS", 1}, {"DUMMY2", 1},
    {"VIEW", 16},      {"PROJECTION", 16},    {"VIEWPROJECTION", 16}, {"WORLD", 16},
    {"WORLDVIEWPROJECTION", 16}, {"RAND1", 1}, {"RAND2", 1},      {"RAND3", 1},
    {"RAND4", 1},
};
constexpr int kFreeVariables = 16; // VAR1 .. VAR16
[[maybe_unused]] constexpr int kUsedFloats = 120; // checked by an assert only

bool ValidIndex(int index) {
  assert(index >= 0 && index < kShaderConstantCount && "shader constant index out of range");
  // The block is null before InitShaderConstants and after FreeShaderConstants; setting and
  // getting then do nothing, and ShaderConstantData returns null.
  return index >= 0 && index < kShaderConstantCount && ShaderConstantBlock;
}

} // namespace

void InitShaderConstants() {
  int32_t offset = 0;
  int index = 0;
  // Each offset is the sum of the counts before it. Twelve single floats put CAMERAPOSITION at 12,
  // its three floats put DIRECTION at 15, and VIEW starts at 20.
  auto add = [&](const char* name, int32_t count) {
    TShaderConstant& c = ShaderConstants[index++];
    c.Offset = offset;
    c.Count = count;
    std::snprintf(c.Name, sizeof c.Name, "%s", name);
    offset += count;
  };
  for (const Entry& e : kEntries) add(e.Name, e.Count);
  for (int i = 1; i <= kFreeVariables; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "VAR%d", i);
    add(name, 1);
  }
  // 25 named entries make VAR1 index 25, and 16 more give 41. An entry added to the table without
  // its enum value stops the build here.
  static_assert(sizeof(kEntries) / sizeof(kEntries[0]) == SC_VAR1, "one index per named entry");
  static_assert(SC_VAR1 + kFreeVariables == kShaderConstantCount);
  assert(offset == kUsedFloats);
  delete[] ShaderConstantBlock;
  // The parentheses zero the block, so a repeated call also resets every value.
  ShaderConstantBlock = new float[kShaderConstantBlockFloats]();
}

void FreeShaderConstants() {
  delete[] ShaderConstantBlock;
  ShaderConstantBlock = nullptr;
}

void SetShaderConstant(int index, const void* src) {
  if (!ValidIndex(index) || !src) return;
  const TShaderConstant& c = ShaderConstants[index];
  // The entry decides how much is read: src must hold 16 floats for VIEW but only one for TIME.
  std::memcpy(ShaderConstantBlock + c.Offset, src, sizeof(float) * c.Count);
}

void GetShaderConstant(int index, void* dst) {
  if (!ValidIndex(index) || !dst) return;
  const TShaderConstant& c = ShaderConstants[index];
  std::memcpy(dst, ShaderConstantBlock + c.Offset, sizeof(float) * c.Count);
}

float* ShaderConstantData(int index) {
  if (!ValidIndex(index)) return nullptr;
  return ShaderConstantBlock + ShaderConstants[index].Offset;
}

int FindShaderConstant(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < kShaderConstantCount; ++i)
    if (StrEqualNoCase(ShaderConstants[i].Name, name) == 0) return i;
  return -1;
}
