#include "render/font.h"
#include "render/renderer.h"
#include "render_fixture.h"

using FontTest = RenderTest;

TEST_F(FontTest, InformationTextDrawsWhiteAtItsPosition) {
  CFont font;
  ASSERT_TRUE(font.Create("Arial", 24, false, false)) << Log();
  g_Renderer.BeginFrame();
  g_Renderer.Clear(true, false, 0, 1.0f);
  g_Renderer.BeginScene();
  const float pos[2] = {5.9f, 25.9f};
  font.DrawText(&g_Renderer, "60.00fps", pos, 0xFFFFFFFF, 0);
  g_Renderer.EndScene();
  std::vector<D3DCOLOR> pixels = ReadPixels(g_Renderer.BackBuffer, 640, 480);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  int lit = 0, outside = 0, white = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      D3DCOLOR c = pixels[y * 640 + x] & 0xFFFFFF;
      if (!c) continue;
      ++lit;
      if (x < 5 || y < 25 || y > 25 + 30 || x > 5 + 24 * 8) ++outside;
      if (c == 0xFFFFFF) ++white;
    }
  EXPECT_GT(lit, 50);
  EXPECT_EQ(outside, 0) << "glyphs start at the truncated position (5, 25)";
  EXPECT_GT(white, 10);
}

TEST_F(FontTest, AFontThatWasNotCreatedDrawsNothing) {
  CFont font;
  const float pos[2] = {5, 5};
  EXPECT_EQ(font.DrawText(&g_Renderer, "x", pos, 0xFFFFFFFF, 0), 0);
}
