/*
 * Runs a still image through a layer manager with different filters and compares whole frames. A
 * filter that changes its target in place would work on its own earlier output if the image were
 * not drawn again, so the effect's Redraw flag has to follow the filter's ChangesTarget. Each test
 * checks both the flag and the pixels.
 */
#include <stb/stb_image_write.h>

#include "core/layer_manager.h"
#include "fx/fx_image.h"
#include "postfx/filter.h"
#include "render/renderer.h"
#include "render_fixture.h"

namespace {

// A still image in layer 0 of a layer stack, driven frame by frame as the main loop does.
class TargetRedrawTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Layers.LayerCount = 10;
    Layers.Layers.assign(10, TLayer());
    // A white square on black: a blur or glow visibly changes it.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // White covers columns and rows 24 to 39, a 16x16 square in the middle of the image.
        const uint8_t c = x >= 24 && x < 40 && y >= 24 && y < 40 ? 0xFF : 0x00;
        rgba.insert(rgba.end(), {c, c, c, 0xFF});
      }
    std::filesystem::create_directories(Root / "effects");
    ASSERT_TRUE(stbi_write_png((Root / "effects/square.png").c_str(), 64, 64, 4, rgba.data(), 64 * 4));
    WriteFile("still.xml", "<layer><effect fxclass=\"FXImage\"><fxfile>square.png</fxfile></effect></layer>");
    Image = Layers.LoadFX("still.xml");
    ASSERT_EQ(Image, 0) << Log();
    Layers.ShowFX(Image, 0);
  }
  void TearDown() override {
    // The layers go before the base fixture, while the renderer their effects and filters use is
    // still up.
    Layers.Shutdown();
    RenderTest::TearDown();
  }

  // Runs one update and one render, then returns the whole back buffer, so any differing pixel
  // fails a comparison.
  std::vector<D3DCOLOR> Frame(float t) {
    Layers.Update(t);
    Layers.Render();
    return ReadPixels(g_Renderer.BackBuffer, 640, 480);
  }

  CLayerManager Layers;
  int32_t Image = -1;
};

} // namespace

TEST_F(TargetRedrawTest, AStillImageThroughAnInPlaceFilterLooksTheSameEveryFrame) {
  struct Case {
    const char* Filter;
  } cases[] = {
      {"<filter filterclass=\"FilterBlur\"/>"},
      {"<filter filterclass=\"FilterGlow\"/>"},
  };
  for (const Case& c : cases) {
    WriteFile("filters/f.xml", c.Filter);
    // The name is resolved inside the filters folder. Both cases reuse one file name, so the file
    // is rewritten and set again each time.
    ASSERT_TRUE(Layers.SetFXFilter(Image, "f.xml"));
    EXPECT_TRUE(Layers.FindFX(Image)->Filter->ChangesTarget());
    // Every frame gets the same time, which leaves a repeated filter pass as the thing that could
    // alter the picture.
    const std::vector<D3DCOLOR> first = Frame(1.0f);
    std::vector<D3DCOLOR> fifth;
    // Four further frames let even a slight build-up of blur or glow add up.
    for (int frame = 2; frame <= 5; ++frame) fifth = Frame(1.0f);
    EXPECT_EQ(fifth, first) << c.Filter << ": the filter works on the image, not on its own last result";
    EXPECT_TRUE(static_cast<CFXImage*>(Layers.FindFX(Image)->FX)->Redraw) << "asked to draw afresh next frame";
  }
}

TEST_F(TargetRedrawTest, AStillImageThroughAFilterThatLeavesItsTargetAloneIsNotRedrawn) {
  for (const char* filter : {"<filter filterclass=\"FilterBasic\"/>", "<filter filterclass=\"FilterPixelate\"/>"}) {
    WriteFile("filters/f.xml", filter);
    ASSERT_TRUE(Layers.SetFXFilter(Image, "f.xml"));
    EXPECT_FALSE(Layers.FindFX(Image)->Filter->ChangesTarget());
    const std::vector<D3DCOLOR> first = Frame(1.0f);
    // With its target untouched, the image can be kept, and the next frame must still match.
    EXPECT_FALSE(static_cast<CFXImage*>(Layers.FindFX(Image)->FX)->Redraw) << filter;
    EXPECT_EQ(Frame(1.0f), first) << filter;
  }
}
