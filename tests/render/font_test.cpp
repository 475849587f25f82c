/*
 * Draws a short text through CFont into the back buffer and judges the font by the pixels read
 * back. One helper runs the whole frame, from BeginFrame to EndScene, so that a font created up
 * front and one created by its first draw go through the same steps and their images can be
 * compared whole. A font that was never created is drawn directly, and only its result is checked.
 */
#include "render/font.h"
#include "render/renderer.h"
#include "render_fixture.h"

class FontTest : public RenderTest {
 protected:
  // The back buffer after drawing the information text with the font at (5.9, 25.9).
  std::vector<D3DCOLOR> DrawInformationText(CFont& font) {
    g_Renderer.BeginFrame();
    g_Renderer.Clear(true, false, 0, 1.0f);
    g_Renderer.BeginScene();
    // The fractions tell truncation from rounding: 5.9 and 25.9 must become 5 and 25, not 6 and
    // 26.
    const float pos[2] = {5.9f, 25.9f};
    font.DrawText(&g_Renderer, "60.00fps", pos, 0xFFFFFFFF, 0);
    g_Renderer.EndScene();
    return ReadPixels(g_Renderer.BackBuffer, 640, 480);
  }
};

TEST_F(FontTest, InformationTextDrawsWhiteAtItsPosition) {
  CFont font;
  ASSERT_TRUE(font.Create("Arial", 24, false, false)) << Log();
  std::vector<D3DCOLOR> pixels = DrawInformationText(font);
  ASSERT_EQ(pixels.size(), 640u * 480u);
  int lit = 0, outside = 0, white = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      // Alpha is masked off, so a pixel counts as lit only if it has some colour over the black
      // clear.
      D3DCOLOR c = pixels[y * 640 + x] & 0xFFFFFF;
      if (!c) continue;
      ++lit;
      // The text has 8 characters, each allowed 24 pixels of width, so lit pixels must lie within
      // x 5 to 197 and y 25 to 55.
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

TEST_F(FontTest, AFontMadeOnFirstDrawIsCreatedThenAndDrawsTheSameText) {
  CFont now;
  ASSERT_TRUE(now.Create("Arial", 24, false, false)) << Log();
  const std::vector<D3DCOLOR> expected = DrawInformationText(now);
  CFont later;
  later.CreateOnFirstDraw("Arial", 24, false, false);
  EXPECT_FALSE(later.Created) << "nothing is made before text is drawn";
  // Compares every pixel, so a late creation that shifted the text or lost the first draw would
  // show.
  EXPECT_EQ(DrawInformationText(later), expected);
  EXPECT_TRUE(later.Created);
}
