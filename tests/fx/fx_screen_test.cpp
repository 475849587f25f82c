/*
 * Checks the effect that takes the composed frame from the back buffer and draws it into its own
 * target, plain, pixelated or with a glow. The fixture prepares one started effect; a test fills
 * the back buffer, sets the effect's fields and then draws and reads the target. The back buffer
 * has to be filled before each draw, as it is the effect's input.
 */
#include "base/xml_document.h"

#include "fx/fx_screen.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render_fixture.h"

namespace {

class FXScreenTest : public RenderTest {
 protected:
  // The base set-up comes first because Init and Start need the running renderer.
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(Screen.Init(Doc.NewElement("effect")));
    Screen.Start();
    ASSERT_GE(Screen.Target, 0);
  }
  // The back buffer as the composed frame: black with a white square, or red and blue stripes a pixel wide.
  void ComposeFrame(bool stripes) {
    IDirect3DDevice9* device = g_Renderer.Device;
    device->ColorFill(g_Renderer.BackBuffer, nullptr, 0xFF000000);
    if (stripes) {
      for (LONG x = 0; x < 640; x += 2) {
        // The right and bottom edges of a RECT are exclusive, so this is one column. Even columns
        // turn red and odd ones keep the black fill.
        const RECT column = {x, 0, x + 1, 480};
        device->ColorFill(g_Renderer.BackBuffer, &column, 0xFFFF0000);
      }
    } else {
      // 80 x 80 pixels around the centre (320, 240).
      const RECT square = {280, 200, 360, 280};
      device->ColorFill(g_Renderer.BackBuffer, &square, 0xFFFFFFFF);
    }
  }
  std::vector<D3DCOLOR> DrawAndRead() {
    g_Renderer.BeginScene();
    Screen.Draw(&g_Renderer);
    g_Renderer.EndScene();
    return ReadPixels(g_Pool->GetTexture(Screen.Target)->Surface, 640, 480);
  }

  // Declared before Screen and so destroyed after it: the element given to Init belongs to this
  // document.
  XmlDocument Doc;
  CFXScreen Screen;
};

} // namespace

TEST_F(FXScreenTest, DefaultsAndVariablesAnswerEveryGroup) {
  EXPECT_FALSE(Screen.Glow);
  EXPECT_FLOAT_EQ(Screen.GlowIntens, 1.0f);
  EXPECT_FALSE(Screen.Pixelate);
  EXPECT_FLOAT_EQ(Screen.PixIntens, 0.0f);
  const TVar* vars = Screen.GetVars(-1);
  EXPECT_EQ(Screen.GetVars(0), vars);
  const char* names[] = {"Glow", "GlowIntens", "Pixelate", "PixIntens"};
  const int32_t classes[] = {VAR_CHECK_BOX, VAR_SLIDER, VAR_CHECK_BOX, VAR_SLIDER};
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(vars[i].Name, names[i]);
    EXPECT_EQ(vars[i].Class, classes[i]);
    EXPECT_EQ(vars[i].Flag, 1);
  }
  EXPECT_EQ(vars[4].Class, VAR_END);
  const uint8_t on = 1;
  const float half = 0.5f;
  // Group and object are ignored throughout; only the last index selects the variable, and index 4
  // changes nothing.
  Screen.SetVar(3, 7, 0, &on);
  Screen.SetVar(-1, 0, 1, &half);
  Screen.SetVar(0, 0, 2, &on);
  Screen.SetVar(0, 0, 3, &half);
  Screen.SetVar(0, 0, 4, &half);
  EXPECT_TRUE(*static_cast<const bool*>(Screen.GetVar(5, 0, 0)));
  EXPECT_FLOAT_EQ(Screen.GlowIntens, 0.5f);
  EXPECT_TRUE(Screen.Pixelate);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(Screen.GetVar(-1, 0, 3)), 0.5f);
  EXPECT_EQ(Screen.GetVar(-1, 0, 4), nullptr);
}

TEST_F(FXScreenTest, CopiesTheBackBufferIntoItsTarget) {
  ComposeFrame(false);
  const std::vector<D3DCOLOR> pixels = DrawAndRead();
  EXPECT_EQ(pixels, ReadPixels(g_Renderer.BackBuffer, 640, 480));
  EXPECT_EQ(pixels[240 * 640 + 320], 0xFFFFFFFFu);
}

TEST_F(FXScreenTest, PixelationShowsBlocksOfTheSquaredFactor) {
  // PixIntens 0.5 shrinks by 0.25: blocks of 4 x 4; 1.5 gives x = -0.5, whose square is the same factor.
  for (float intensity : {0.5f, 1.5f}) {
    ComposeFrame(true);
    Screen.Pixelate = true;
    Screen.PixIntens = intensity;
    const std::vector<D3DCOLOR> pixels = DrawAndRead();
    // Each pixel of a block is compared with its top left one; i = 5, for example, is row 1,
    // column 1 of the block.
    for (int y = 0; y < 480; y += 4)
      for (int x = 0; x < 640; x += 4)
        for (int i = 0; i < 16; ++i)
          ASSERT_EQ(pixels[(y + i / 4) * 640 + x + i % 4], pixels[y * 640 + x]) << intensity << " " << x << "," << y;
    // Column 1 was black in the frame, so any other colour proves that its block was drawn from
    // one sample.
    EXPECT_NE(pixels[1], 0xFF000000u) << "the black column became part of a red block";
  }
}

TEST_F(FXScreenTest, GlowBrightensAroundTheBrightParts) {
  ComposeFrame(false);
  Screen.Glow = true;
  const std::vector<D3DCOLOR> pixels = DrawAndRead();
  // Column 366 lies just outside the square, whose last column is 359, so light there can only be
  // glow. The corner pixel is too far away to receive any.
  EXPECT_GT(pixels[240 * 640 + 366] & 0xFF, 0u);
  EXPECT_EQ(pixels[20 * 640 + 20], 0xFF000000u);
}
