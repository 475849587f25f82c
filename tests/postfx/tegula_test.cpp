// tegula, the sample plug-in, drawn as the engine draws it: loaded from the engine's plug-in folder.
#include <cmath>
#include <cstdlib>

#include "plugin_fixture.h"

namespace {

constexpr D3DCOLOR kBackground = 0xFF0000FF, kLayer = 0xFFFF0000;
const char kMosaic[] = "<filter filterclass=\"FilterDll\"><library>tegula.dll</library></filter>";
enum { TYPE = 0, INTENS = 1, SIZE = 2, ALPHA = 3 };

class TegulaTest : public PluginTest {
 protected:
  void SetUp() override {
    PluginTest::SetUp();
    Mosaic = Filter(kMosaic);
    ASSERT_STREQ(Mosaic->GetVars()[0].Name, "Type") << Log();
  }

  void Set(int32_t var, int32_t value) { Mosaic->SetVar(var, &value); }
  void Set(int32_t var, float value) { Mosaic->SetVar(var, &value); }

  // "Size" 0 (an 8 x 6 grid of 80-pixel tiles on the 640 x 480 back buffer) with the random order that
  // srand(seed) gives; the tiles' random values, as the plug-in drew them from the C library.
  std::vector<float> SmallGrid(unsigned seed) {
    srand(seed);
    Set(SIZE, 0.0f);
    srand(seed);
    std::vector<float> random(48);
    for (float& r : random) r = static_cast<float>(rand()) / RAND_MAX;
    return random;
  }

  std::unique_ptr<CFilter> Mosaic;
};

float TileScale(float intens, float r) {
  if (0.7f * r >= intens) return 1.0f;
  const float t = 0.3f + 0.7f * r;
  return intens > t ? 0.0f : (t - intens) * 3.3333333f;
}

} // namespace

TEST_F(TegulaTest, ItsVariablesAreTheSamplesList) {
  const TVar* vars = Mosaic->GetVars();
  const struct {
    int32_t Class;
    const char* Name;
  } expected[] = {{VAR_COMBO_BOX, "Type"}, {VAR_SLIDER, "Intens"}, {VAR_SLIDER, "Size"}, {VAR_CHECK_BOX, "Alpha"}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(vars[i].Class, expected[i].Class) << i;
    EXPECT_EQ(vars[i].Index, i);
    EXPECT_STREQ(vars[i].Name, expected[i].Name);
    EXPECT_EQ(vars[i].Flag, 0);
  }
  EXPECT_EQ(vars[0].NumOptions, 3);
  EXPECT_STREQ(vars[0].Options[2], "Stretch H");
  EXPECT_EQ(vars[4].Class, VAR_END);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(Mosaic->GetVar(SIZE)), 0.2f);
  EXPECT_EQ(Mosaic->GetVar(4), nullptr);
  Set(SIZE, 3.0f);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(Mosaic->GetVar(SIZE)), 1.0f) << "the grid stays within 768 tiles";
}

TEST_F(TegulaTest, AtIntensZeroTheLayerComesBackUnchangedForEachType) {
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  for (int32_t type : {0, 1, 2}) {
    for (float size : {0.0f, 0.2f, 1.0f}) { // 80-pixel tiles, 53 1/3 pixels, and the 768 tiles of 20 pixels
      Set(TYPE, type);
      Set(SIZE, size);
      const std::vector<D3DCOLOR> screen = DrawLayer(Mosaic.get(), layer, kBackground);
      ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
      int wrong = 0;
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) wrong += screen[y * kWidth + x] != Pattern(x, y);
      EXPECT_EQ(wrong, 0) << "type " << type << ", size " << size;
    }
  }
}

TEST_F(TegulaTest, AtIntensOneOnlyTheBackgroundIsLeftForEachType) {
  const int32_t layer = MakeLayer(kWidth, kHeight, Pattern);
  Set(INTENS, 1.0f);
  for (int32_t type : {0, 1, 2}) {
    Set(TYPE, type);
    const std::vector<D3DCOLOR> screen = DrawLayer(Mosaic.get(), layer, kBackground);
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    int wrong = 0;
    for (D3DCOLOR pixel : screen) wrong += pixel != kBackground;
    EXPECT_EQ(wrong, 0) << "type " << type;
  }
}

// Halfway, each tile has shrunk by its own random value: towards its centre in both directions, in width
// only or in height only, leaving the background between the tiles.
TEST_F(TegulaTest, HalfwayEachTileShrinksByItsTypeLeavingTheBackground) {
  const int32_t layer = MakeLayer(kWidth, kHeight, [](int, int) { return kLayer; });
  Set(INTENS, 0.5f);
  for (int32_t type : {0, 1, 2}) {
    const std::vector<float> random = SmallGrid(1234 + type);
    Set(TYPE, type);
    const std::vector<D3DCOLOR> screen = DrawLayer(Mosaic.get(), layer, kBackground);
    ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
    int shrunk = 0, checked = 0;
    for (int row = 0; row < 6; ++row)
      for (int col = 0; col < 8; ++col) {
        const float s = TileScale(0.5f, random[row * 8 + col]);
        shrunk += s < 1;
        const float halfW = type == 2 ? 40 : 40 * s, halfH = type == 1 ? 40 : 40 * s;
        const float cx = col * 80 + 40, cy = row * 80 + 40;
        // Pixel centres strictly inside or outside the quad [cx - halfW - 0.5, cx + halfW - 0.5) x ...
        for (int dy : {-39, -25, -8, 0, 8, 25, 39})
          for (int dx : {-39, -25, -8, 0, 8, 25, 39}) {
            const float px = cx + dx, py = cy + dy;
            const float x0 = cx - halfW - 0.5f, x1 = cx + halfW - 0.5f, y0 = cy - halfH - 0.5f, y1 = cy + halfH - 0.5f;
            const float margin = std::fmin(std::fmin(std::fabs(px - x0), std::fabs(px - x1)),
                                           std::fmin(std::fabs(py - y0), std::fabs(py - y1)));
            if (margin < 0.01f) continue;
            const bool inside = px > x0 && px < x1 && py > y0 && py < y1;
            EXPECT_EQ(screen[int(py) * kWidth + int(px)], inside ? kLayer : kBackground)
                << "type " << type << ", tile " << col << "," << row << " (scale " << s << "), pixel " << px << ","
                << py;
            ++checked;
          }
      }
    EXPECT_GT(shrunk, 5) << "the seed should shrink some tiles";
    EXPECT_LT(shrunk, 43) << "the seed should keep some tiles whole";
    EXPECT_GT(checked, 48 * 40);
  }
}

// With "Alpha" set a tile fades as it shrinks: its alpha byte is its scale.
TEST_F(TegulaTest, WithAlphaAShrunkenTileIsAlsoTransparent) {
  const int32_t layer = MakeLayer(kWidth, kHeight, [](int, int) { return kLayer; });
  const std::vector<float> random = SmallGrid(99);
  Set(INTENS, 0.5f);
  Set(ALPHA, int32_t(1));
  const std::vector<D3DCOLOR> screen = DrawLayer(Mosaic.get(), layer, kBackground);
  ASSERT_EQ(screen.size(), size_t(kWidth * kHeight));
  int partial = 0;
  for (int tile = 0; tile < 48; ++tile) {
    const float s = TileScale(0.5f, random[tile]);
    if (s * 40 < 2) continue; // too small to hold its centre pixel
    partial += s > 0 && s < 1;
    const float a = static_cast<int>(s * 255) / 255.0f;
    const D3DCOLOR pixel = screen[((tile / 8) * 80 + 40) * kWidth + (tile % 8) * 80 + 40];
    EXPECT_NEAR(int(pixel >> 16 & 0xFF), 255 * a, 1.0) << "tile " << tile << " scale " << s;
    EXPECT_NEAR(int(pixel & 0xFF), 255 * (1 - a), 1.0) << "tile " << tile << " scale " << s;
  }
  EXPECT_GT(partial, 3);
}
