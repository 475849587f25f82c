/*
 * Checks the table that maps shader constant names to slices of one shared float block, and the
 * calls that read and write it. Table entries lie back to back, so an entry's index and its float
 * offset part ways after the first vector. The block is global, so the fixture initialises it
 * before a test and frees it afterwards, with no renderer involved.
 */
#include <gtest/gtest.h>

#include "render/shader_constants.h"

namespace {

class ShaderConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitShaderConstants(); }
  void TearDown() override { FreeShaderConstants(); }
};

} // namespace

TEST_F(ShaderConstantsTest, TableTilesTheFirst120FloatsInOrder) {
  struct Case {
    const char* Name;
    // Offset and Count are in floats: CAMERAPOSITION at 12 takes three, so DIRECTION is index 13
    // but offset 15.
    int Index, Offset, Count;
  } cases[] = {{"INVSCREENW", 0, 0, 1},   {"time", 3, 3, 1},          {"WaveFreq5", 10, 10, 1},
               {"CAMERAPOSITION", 12, 12, 3}, {"DIRECTION", 13, 15, 3}, {"VIEW", 16, 20, 16},
               {"WORLDVIEWPROJECTION", 20, 84, 16}, {"RAND4", 24, 103, 1}, {"VAR1", 25, 104, 1},
               {"VAR16", 40, 119, 1}};
  for (const Case& c : cases) {
    int index = FindShaderConstant(c.Name);
    ASSERT_EQ(index, c.Index) << c.Name;
    EXPECT_EQ(ShaderConstants[index].Offset, c.Offset) << c.Name;
    EXPECT_EQ(ShaderConstants[index].Count, c.Count) << c.Name;
  }
  EXPECT_EQ(FindShaderConstant("V_Var1"), -1);
  EXPECT_EQ(FindShaderConstant(nullptr), -1);
  int next = 0;
  // The running sum shows that there is neither gap nor overlap: VAR16 starts at 119 and ends the
  // table at 120.
  for (const TShaderConstant& c : ShaderConstants) {
    EXPECT_EQ(c.Offset, next) << c.Name;
    next += c.Count;
  }
  EXPECT_EQ(next, 120);
}

TEST_F(ShaderConstantsTest, ValuesStartAtZeroAndRoundTrip) {
  for (int i = 0; i < kShaderConstantCount; ++i)
    for (int k = 0; k < ShaderConstants[i].Count; ++k) EXPECT_EQ(ShaderConstantData(i)[k], 0.0f) << i;

  float matrix[16], back[16] = {};
  // The added half keeps every element nonzero, so none can pass for the initial state.
  for (int k = 0; k < 16; ++k) matrix[k] = static_cast<float>(k) + 0.5f;
  SetShaderConstant(16, matrix);
  GetShaderConstant(16, back);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(back[k], matrix[k]);
  EXPECT_EQ(ShaderConstantData(17)[0], 0.0f) << "PROJECTION, right after VIEW, is untouched";

  const float wave[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  // Indices 5 to 8 are single floats side by side, so four scalar writes make up one vector.
  for (int i = 0; i < 4; ++i) SetShaderConstant(5 + i, &wave[i]);
  EXPECT_EQ(ShaderConstantData(5)[3], 0.4f) << "a float4 read at WAVE spans WAVE to WAVEFREQ3";
}

#ifdef NDEBUG
// Built only with NDEBUG, where assert() is off. Index 40 is the last entry, so 41 is the first
// one out of range.
TEST_F(ShaderConstantsTest, OutOfRangeIndicesAreIgnored) {
  const float value = 7.0f;
  SetShaderConstant(41, &value);
  SetShaderConstant(-1, &value);
  EXPECT_EQ(ShaderConstantData(41), nullptr);
  // The whole block is scanned, as a stray write could land on any entry.
  for (int i = 0; i < kShaderConstantBlockFloats; ++i) EXPECT_EQ(ShaderConstantBlock[i], 0.0f) << i;
}
#endif
