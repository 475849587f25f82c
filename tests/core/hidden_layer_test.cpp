// Layers that cannot show this frame are left out of it: nothing drawn, and nothing wrong once they show again.
#include <stb/stb_image_write.h>

#include "fx/command.h"
#include "fx/fx_color.h"
#include "layer_fixture.h"
#include "platform/d3d9/d3d9_ext.h"
#include "render/renderer.h"

namespace {

constexpr int kSize = 64;

// A red FXColor in layer 0 under FXImage layers in layer 4, whose images are written by the test.
class HiddenLayerTest : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    auto* red = static_cast<CFXColor*>(FX(Load("fxclass=\"FXColor\"")));
    red->Green = red->Blue = 0;
    Layers.ShowFX(0, 0);
  }

  // An image whose left half is `left` and right half `right`, both 0xAARRGGBB.
  void WriteImage(const std::string& name, D3DCOLOR left, D3DCOLOR right) {
    std::vector<uint8_t> rgba;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const D3DCOLOR c = x < kSize / 2 ? left : right;
        rgba.insert(rgba.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                 static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 24)});
      }
    ASSERT_TRUE(stbi_write_png((Root / "effects" / name).c_str(), kSize, kSize, 4, rgba.data(), kSize * 4));
  }

  int32_t LoadImage(const std::string& fxfile) {
    return Load("fxclass=\"FXImage\"", "<fxfile>" + fxfile + "</fxfile>");
  }

  // The back buffer's left and right halves, sampled away from the middle.
  std::pair<D3DCOLOR, D3DCOLOR> Halves() {
    const int width = g_Renderer.ScreenWidth, y = g_Renderer.ScreenHeight / 2;
    return {BackBufferPixel(width / 4, y), BackBufferPixel(3 * width / 4, y)};
  }

  // GL calls the frame at time t makes.
  uint64_t FrameCalls(float t) {
    const uint64_t before = D3D9GLCallCount(g_Renderer.Device);
    Frame(t);
    return D3D9GLCallCount(g_Renderer.Device) - before;
  }
};

} // namespace

TEST_F(HiddenLayerTest, AtAlphaZeroOnlyTheBlendModesThatThenChangeNothingAreLeftOut) {
  // Left half transparent green, right half opaque blue.
  WriteImage("half.png", 0x0000FF00, 0xFF0000FF);
  const int32_t image = LoadImage("half.png");
  ASSERT_GE(image, 0) << Log();
  Frame(1.0f);
  const uint64_t withoutLayer = FrameCalls(1.0f);
  struct Case {
    int32_t Blend;
    const char* Name;
    bool LeftOut;
    D3DCOLOR Left, Right; // expected RGB
  } cases[] = {
      {0, "AlphaBlend", true, 0xFF0000, 0xFF0000},
      {1, "Add", true, 0xFF0000, 0xFF0000},
      {2, "Subtract", true, 0xFF0000, 0xFF0000},
      {3, "Invert", true, 0xFF0000, 0xFF0000},
      // Subtracts the whole picture below whatever the alpha.
      {4, "InvertDest", false, 0x000000, 0x000000},
      // The image's own alpha cuts the picture below: its colour where transparent, the picture where opaque.
      {5, "Mask", false, 0x00FF00, 0xFF0000},
      {6, "Multiply", true, 0xFF0000, 0xFF0000},
      {7, "InvertMultiply", true, 0xFF0000, 0xFF0000},
      // Subtracts the image's inverse colour, which does not depend on the alpha.
      {8, "ColorMultiply", false, 0x000000, 0x000000},
  };
  Layers.ShowFX(image, 4);
  Layers.SetFXAlpha(image, 0.0f);
  for (const Case& c : cases) {
    Layers.SetFXBlend(image, c.Blend);
    Frame(2.0f); // faded in, at alpha 0
    const uint64_t calls = FrameCalls(2.0f);
    if (c.LeftOut)
      EXPECT_EQ(calls, withoutLayer) << c.Name << ": nothing drawn";
    else
      EXPECT_GT(calls, withoutLayer) << c.Name << ": drawn";
    const auto halves = Halves();
    EXPECT_EQ(halves.first, c.Left) << c.Name << std::hex << " " << halves.first;
    EXPECT_EQ(halves.second, c.Right) << c.Name << std::hex << " " << halves.second;
  }
}

TEST_F(HiddenLayerTest, ALayerWhoseAlphaRisesFromZeroShowsItsPictureOnItsFirstVisibleFrame) {
  WriteImage("blue.png", 0xFF0000FF, 0xFF0000FF);
  const int32_t image = LoadImage("blue.png");
  ASSERT_GE(image, 0) << Log();
  Layers.ShowFX(image, 4);
  Layers.SetFXAlpha(image, 0.0f);
  for (float t : {0.5f, 1.0f, 1.5f}) {
    Frame(t);
    EXPECT_EQ(Halves().first, 0xFF0000u) << t;
  }
  Layers.SetFXAlpha(image, 1.0f);
  Frame(2.0f);
  EXPECT_EQ(Halves(), std::make_pair(D3DCOLOR{0x0000FF}, D3DCOLOR{0x0000FF}));
}

TEST_F(HiddenLayerTest, AnImageChangedByACommandWhileHiddenIsTheNewOneWhenShown) {
  WriteImage("blue.png", 0xFF0000FF, 0xFF0000FF);
  WriteImage("green.png", 0xFF00FF00, 0xFF00FF00);
  WriteFile("effects/two.nil", "blue.png\ngreen.png\n");
  const int32_t image = LoadImage("two.nil");
  ASSERT_GE(image, 0) << Log();
  Layers.ShowFX(image, 4);
  Frame(1.0f);
  EXPECT_EQ(Halves().first, 0x0000FFu) << "drawn once, visible";
  Layers.SetFXAlpha(image, 0.0f);
  Frame(1.5f);
  TCommand next;
  next.Keyword = "SetNextImage";
  FX(image)->Command(&next);
  Frame(2.0f);
  EXPECT_EQ(Halves().first, 0xFF0000u) << "hidden";
  Layers.SetFXAlpha(image, 1.0f);
  Frame(2.5f);
  EXPECT_EQ(Halves(), std::make_pair(D3DCOLOR{0x00FF00}, D3DCOLOR{0x00FF00}));
}
