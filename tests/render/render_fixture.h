#pragma once
// A headless renderer in a scratch folder with the log written to "Log.txt" there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/display_settings.h"
#include "platform/d3d9/d3d9.h"
#include "tests/support/scratch.h"

class RenderTest : public ScratchDirTest {
 protected:
  RenderTest() : ScratchDirTest("vexa_render_") {}
  void SetUp() override;
  void TearDown() override;

  // The log written so far.
  std::string Log() const;
  // Pixels of a 32-bit render-target surface as 0xAARRGGBB, row by row; empty when it cannot be read.
  std::vector<D3DCOLOR> ReadPixels(IDirect3DSurface9* surface, int width, int height);
  void WriteFile(const std::string& name, const std::string& text);

  TDisplaySettings Settings;
};
