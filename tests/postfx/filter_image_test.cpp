/*
 * Checks the image-based filters by drawing layers with known pixels and predicting where each
 * pixel should land. Tests load a filter through the factory, fill a layer from a function of x
 * and y, draw it with the inherited Draw and read the back buffer, or a filter's own textures,
 * back to memory. The layer patterns encode position in colour, so a screen pixel tells which
 * layer pixel it came from. Expected values are worked out from each filter's formula rather than
 * from stored pictures.
 */
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "fx/fx.h"
#include "postfx/filter_dist.h"
#include "postfx/filter_factory.h"
#include "postfx/filter_heat.h"
#include "postfx/filter_pixelate.h"
#include "postfx/filter_rgb.h"
#include "postfx/filter_scanner.h"
#include "postfx/filter_spriter.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "expect_vars.h"
#include "filter_draw.h"
#include "render_fixture.h"

namespace {

// These match the size that Draw reads back, so a screen pixel is found at y * kWidth + x.
constexpr int kWidth = 640, kHeight = 480;

// Adds two loaders, a way to fill a layer pixel by pixel and a way to read a pool texture back.
// The layers are render textures that the pool owns.
class ImageFilterTest : public FilterDrawTest {
 protected:
  // Takes a whole XML definition, for tests that need child tags or a broken file. The result can
  // be the plain fallback filter, so the caller checks the class if it matters.
  std::unique_ptr<CFilter> Load(const std::string& body) {
    WriteFile("f.xml", body);
    return std::unique_ptr<CFilter>(CreateFilter("f.xml"));
  }
  // Takes just a class key and returns null if the factory built another class; the object is then
  // deleted here because it was not released.
  template <typename T>
  std::unique_ptr<T> Load(const char* key) {
    std::unique_ptr<CFilter> filter = Load(std::string("<filter filterclass=\"") + key + "\"/>");
    T* typed = dynamic_cast<T*>(filter.get());
    if (typed) filter.release();
    return std::unique_ptr<T>(typed);
  }

  // A screen-sized layer whose every pixel is pixel(x, y).
  int32_t Layer(const std::function<D3DCOLOR(int, int)>& pixel) {
    // A Direct3D 9 render-target texture cannot be locked for writing, so the pixels go into a
    // system-memory surface first and are copied over with UpdateSurface, which needs its source
    // in system memory.
    const int32_t id = g_Pool->CreateTexture(kWidth, kHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
    IDirect3DSurface9* upload = nullptr;
    g_Renderer.Device->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &upload, nullptr);
    D3DLOCKED_RECT rect;
    if (upload && SUCCEEDED(upload->LockRect(&rect, nullptr, 0))) {
      for (int y = 0; y < kHeight; ++y) {
        // Pitch is in bytes and may be larger than the width x 4, so the row address is worked out
        // on a char pointer before the cast to pixels.
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<char*>(rect.pBits) + y * rect.Pitch);
        for (int x = 0; x < kWidth; ++x) row[x] = pixel(x, y);
      }
      // The surface must be unlocked before the copy, as a locked one cannot be a source for
      // UpdateSurface.
      upload->UnlockRect();
      g_Renderer.Device->UpdateSurface(upload, nullptr, g_Pool->GetTexture(id)->Surface, nullptr);
    }
    if (upload) upload->Release();
    return id;
  }


  // Reads the texture at its own size, so the caller must index with that width: a work target,
  // for example, has 1024 pixels a row, not 640.
  std::vector<D3DCOLOR> Pixels(int32_t id) {
    CTexture* texture = g_Pool->GetTexture(id);
    return ReadPixels(texture->Surface, texture->Width, texture->Height);
  }

  void WriteWhiteImage(const std::string& name) {
    const std::vector<uint8_t> rgba(8 * 8 * 4, 0xFF);
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_TRUE(stbi_write_png((Root / name).c_str(), 8, 8, 4, rgba.data(), 8 * 4));
  }
};

// Every pixel its own colour: x in red and the high bits of blue, y in green and the low bits of blue.
D3DCOLOR Unique(int x, int y) {
  // Both coordinates exceed 255, so their ninth bits go into blue. Pixel (456, 123): 456 & 0xFF =
  // 0xC8, 123 = 0x7B, 456 >> 8 = 1, which gives 0xFFC87B10.
  return 0xFF000000u | static_cast<D3DCOLOR>(x & 0xFF) << 16 | static_cast<D3DCOLOR>(y & 0xFF) << 8 |
         static_cast<D3DCOLOR>((x >> 8) << 4 | (y >> 8));
}

// Four flat quadrants of mixed colours, with alpha.
D3DCOLOR Quadrants(int x, int y) {
  static const D3DCOLOR colors[4] = {0xFF804020, 0xFF20C0FF, 0xC0FFFFFF, 0xFF103070};
  // The right half adds 1 and the bottom half adds 2, so (400, 300) takes colour 3.
  return colors[(x >= kWidth / 2 ? 1 : 0) + (y >= kHeight / 2 ? 2 : 0)];
}

// Shift 16 gives red, 8 green, 0 blue.
int Channel(D3DCOLOR c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

} // namespace

TEST_F(ImageFilterTest, FactoryKeysBuildEveryImageFilterWithItsVariables) {
  // The image must be on disk before the sprite definition below is loaded, or the log check
  // further down would find an error.
  WriteWhiteImage("dot.png");
  struct Case {
    const char* Body;
    // The cast's pointer converts to bool, so the plain fallback filter counts as false.
    std::function<bool(CFilter*)> IsClass;
    std::vector<std::pair<const char*, int32_t>> Vars;
  } cases[] = {
      {"<filter filterclass=\"FilterPixelate\"/>", [](CFilter* f) { return dynamic_cast<CFilterPixelate*>(f); },
       {{"Wireframe", VAR_CHECK_BOX}, {"Intens", VAR_SLIDER}}},
      {"<filter filterclass=\"filterscanner\"/>", [](CFilter* f) { return dynamic_cast<CFilterScanner*>(f); }, {}},
      {"<filter filterclass=\"FilterRGB\"/>", [](CFilter* f) { return dynamic_cast<CFilterRGB*>(f); },
       {{"IntensX", VAR_SLIDER}, {"IntensY", VAR_SLIDER}, {"Random", VAR_SLIDER}}},
      {"<filter filterclass=\"FilterDist\"/>", [](CFilter* f) { return dynamic_cast<CFilterDist*>(f); },
       {{"Type", VAR_COMBO_BOX}, {"Speed", VAR_SLIDER}, {"Intens", VAR_SLIDER}, {"Var 1", VAR_SLIDER},
        {"Var 2", VAR_SLIDER}, {"Var 3", VAR_SLIDER}, {"Var 4", VAR_SLIDER}, {"Var 5", VAR_SLIDER},
        {"Var 6", VAR_SLIDER}}},
      {"<filter filterclass=\"FilterHeat\"/>", [](CFilter* f) { return dynamic_cast<CFilterHeat*>(f); }, {}},
      {"<filter filterclass=\"FilterSpriter\"><sprite>dot.png</sprite></filter>",
       [](CFilter* f) { return dynamic_cast<CFilterSpriter*>(f); },
       {{"Min Size", VAR_SLIDER}, {"Max Size", VAR_SLIDER}, {"Resolution", VAR_SLIDER}}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFilter> filter = Load(c.Body);
    ASSERT_TRUE(c.IsClass(filter.get())) << c.Body << Log();
    // An empty list still checks something: the very first entry has to be the end marker.
    ExpectVars(filter->GetVars(), c.Vars);
  }
  EXPECT_STREQ(Load<CFilterDist>("FilterDist")->GetVars()[0].Options[3], "Polar");
  // This check has to stay ahead of the FilterSpriter loaded below without a sprite tag, since
  // that load writes an ERR line of its own.
  EXPECT_EQ(Log().find("ERR"), std::string::npos) << Log();

  auto pixelate = Load<CFilterPixelate>("FilterPixelate");
  EXPECT_FALSE(pixelate->Wireframe);
  EXPECT_FLOAT_EQ(pixelate->Intens, 0.5f);
  auto dist = Load<CFilterDist>("FilterDist");
  EXPECT_EQ(dist->Type, DIST_CRYSTAL);
  EXPECT_FLOAT_EQ(dist->Speed, 0.5f);
  EXPECT_FLOAT_EQ(dist->Intens, 0.0f);
  // A missing sprite tag still gives a real CFilterSpriter, so its default sizes can be read
  // without an image.
  auto spriter = Load<CFilterSpriter>("FilterSpriter");
  EXPECT_FLOAT_EQ(spriter->SmallestSprite(), 2.0f) << "the defaults ask the pass for sizes 2.0 to 25.1";
  EXPECT_FLOAT_EQ(spriter->LargestSprite(), 25.1f);
}

TEST_F(ImageFilterTest, VariablesStoreTheirValueTypesAndOtherNumbersAreIgnored) {
  const float value = 0.75f;
  const uint8_t on = 1;
  const int32_t polar = DIST_POLAR;

  auto dist = Load<CFilterDist>("FilterDist");
  dist->SetVar(0, &polar);
  // Runs to 9, one past the last variable, to show that the extra number is ignored.
  for (int32_t var = 1; var <= 9; ++var) dist->SetVar(var, &value);
  EXPECT_EQ(dist->Type, DIST_POLAR);
  EXPECT_FLOAT_EQ(dist->Speed, 0.75f);
  EXPECT_FLOAT_EQ(dist->Vars[5], 0.75f) << "\"Var 6\" (number 8) sets the sixth";
  // GetVar hands back the address of the field itself. Numbers from 3 up map to Vars[number - 3],
  // so 8 gives Vars[5].
  EXPECT_EQ(dist->GetVar(8), &dist->Vars[5]);
  EXPECT_EQ(dist->GetVar(9), nullptr);

  auto pixelate = Load<CFilterPixelate>("FilterPixelate");
  pixelate->SetVar(0, &on);
  pixelate->SetVar(1, &value);
  EXPECT_TRUE(*static_cast<const bool*>(pixelate->GetVar(0)));
  EXPECT_FLOAT_EQ(pixelate->Intens, 0.75f);
  EXPECT_EQ(pixelate->GetVar(2), nullptr);

  auto rgb = Load<CFilterRGB>("FilterRGB");
  for (int32_t var = 0; var <= 3; ++var) rgb->SetVar(var, &value);
  // The sum covers all three sliders at once: 3 x 0.75 = 2.25, which also shows that writing
  // number 3 changed none of them.
  EXPECT_FLOAT_EQ(rgb->IntensX + rgb->IntensY + rgb->Random, 2.25f);
  EXPECT_EQ(rgb->GetVar(3), nullptr);

  auto spriter = Load<CFilterSpriter>("FilterSpriter");
  for (int32_t var = 0; var <= 3; ++var) spriter->SetVar(var, &value);
  EXPECT_FLOAT_EQ(spriter->MinSize + spriter->MaxSize + spriter->Resolution, 2.25f);
  EXPECT_EQ(spriter->GetVar(-1), nullptr);
}

TEST_F(ImageFilterTest, PixelateDrawsPointSampledBlocksSizedByIntens) {
  auto pixelate = Load<CFilterPixelate>("FilterPixelate");
  const int32_t layer = Layer(Unique);
  // The two ends of the slider: intensity 0 gives single pixels, intensity 1 gives blocks of 10 x
  // 10.
  struct Case {
    float Intens;
    int Block;
  } cases[] = {{0.0f, 1}, {1.0f, 10}};
  for (const Case& c : cases) {
    for (bool wireframe : {false, true}) {
      pixelate->Intens = c.Intens;
      pixelate->Wireframe = wireframe; // stored only: the picture is the same
      const std::vector<D3DCOLOR> screen = Draw(*pixelate, layer);
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // Integer division finds the block's top left corner: x = 57 with blocks of 10 gives 57
          // / 10 * 10 = 50.
          const int bx = x / c.Block * c.Block, by = y / c.Block * c.Block;
          // An ASSERT, so the first wrong pixel ends the test instead of reporting up to 307200
          // failures.
          ASSERT_EQ(screen[y * kWidth + x], screen[by * kWidth + bx]) << c.Intens << " one colour per block at " << x;
        }
      }
      // Each block shows one of its own pixels, and the next block another.
      const D3DCOLOR block = screen[(3 * c.Block) * kWidth + 5 * c.Block];
      const int sx = Channel(block, 16), sy = Channel(block, 8);
      EXPECT_TRUE(sx >= 5 * c.Block && sx < 6 * c.Block && sy >= 3 * c.Block && sy < 4 * c.Block) << c.Intens;
      EXPECT_NE(screen[(3 * c.Block) * kWidth + 6 * c.Block], block);
    }
  }
  pixelate->Intens = 0.0f;
  const std::vector<D3DCOLOR> full = Draw(*pixelate, layer);
  EXPECT_EQ(full[123 * kWidth + 456], Unique(456, 123)) << "intensity 0 is the layer at full resolution";
}

TEST_F(ImageFilterTest, ScannerInsetsItsRegionShrunkAboutItsCentre) {
  auto scanner = Load<CFilterScanner>("FilterScanner");
  // Red counts the layer's columns and green its rows, so each screen pixel tells where in the layer it came from.
  const int32_t layer = Layer([](int x, int y) {
    return 0xFF000000u | static_cast<D3DCOLOR>(x * 255 / (kWidth - 1)) << 16 |
           static_cast<D3DCOLOR>(y * 255 / (kHeight - 1)) << 8;
  });
  const std::vector<D3DCOLOR> screen = Draw(*scanner, layer);
  // The work target is 1024 square: its region (100, 100)-(420, 340) is (62.5, 46.875)-(262.5, 159.375) on this
  // screen, and the inset (148, 136)-(372, 304) is (92.5, 63.75)-(232.5, 142.5).
  auto inset = [](float p, float inset0, float inset1, float region0, float region1) {
    // A linear map from the inset back to the full region. For x = 120: 62.5 + (120 - 92.5) x 200
    // / 140 = 101.8, so the screen there shows layer column 101.8. The region appears at 0.7 of
    // its size.
    return region0 + (p - inset0) * (region1 - region0) / (inset1 - inset0);
  };
  // LayerX and LayerY are the layer position that the screen pixel must show. Outside the inset
  // they equal the screen position, because the layer is untouched there.
  struct Case {
    int X, Y;
    float LayerX, LayerY;
  } cases[] = {
      {50, 50, 50, 50},
      {300, 300, 300, 300},
      {120, 100, inset(120, 92.5f, 232.5f, 62.5f, 262.5f), inset(100, 63.75f, 142.5f, 46.875f, 159.375f)},
      {220, 130, inset(220, 92.5f, 232.5f, 62.5f, 262.5f), inset(130, 63.75f, 142.5f, 46.875f, 159.375f)},
      {240, 100, 240, 100}, // just right of the inset
  };
  for (const Case& c : cases) {
    const D3DCOLOR pixel = screen[c.Y * kWidth + c.X];
    // One step of red spans about 2.5 columns, so a tolerance of 3 steps allows for roughly 7
    // columns of rounding and filtering.
    EXPECT_NEAR(Channel(pixel, 16), c.LayerX * 255 / (kWidth - 1), 3) << c.X << "," << c.Y;
    EXPECT_NEAR(Channel(pixel, 8), c.LayerY * 255 / (kHeight - 1), 3) << c.X << "," << c.Y;
  }
}

TEST_F(ImageFilterTest, RGBWithoutOffsetOrJitterGivesBackTheLayer) {
  auto rgb = Load<CFilterRGB>("FilterRGB");
  // One quadrant is white with alpha 0xC0. It has to come back as full white over the black clear,
  // so the layer's own alpha must not dim the picture.
  const int32_t layer = Layer(Quadrants);
  const std::vector<D3DCOLOR> screen = Draw(*rgb, layer);
  // Away from the quadrant edges, where the trip through the 1024 square work target blends neighbours.
  for (int y : {10, 100, 300, 470})
    for (int x : {10, 200, 400, 630})
      EXPECT_EQ(screen[y * kWidth + x] & 0xFFFFFF, Quadrants(x, y) & 0xFFFFFF) << x << "," << y;

  const float* factors = CFilterRGB::ChannelFactors();
  ASSERT_NE(factors, nullptr);
  // The factors are in texture coordinates, where 1 / 1024 is one pixel of the 1024 square work
  // target: 25 and 19 pixels one way, 35 the other.
  EXPECT_FLOAT_EQ(factors[0], 25.0f / 1024);
  EXPECT_FLOAT_EQ(factors[1], 19.0f / 1024);
  EXPECT_FLOAT_EQ(factors[2], -35.0f / 1024);
}

TEST_F(ImageFilterTest, RGBJitterSplitsTheChannelsAndRepeatsWithTheSeed) {
  auto rgb = Load<CFilterRGB>("FilterRGB");
  rgb->Random = 1.0f; // up to 21 pixels each way
  // A white bar: jittered channel copies leave coloured fringes at its edges.
  const int32_t layer = Layer([](int x, int) { return x >= 300 && x < 340 ? 0xFFFFFFFFu : 0xFF000000u; });
  // The jitter follows the C library's random sequence, so the seed is set again before the second
  // draw; otherwise that draw would continue the sequence and differ.
  std::srand(7);
  const std::vector<D3DCOLOR> first = Draw(*rgb, layer);
  std::srand(7);
  const std::vector<D3DCOLOR> again = Draw(*rgb, layer);
  EXPECT_EQ(first, again) << "the same seed gives the same frame";
  bool split = false;
  // Looks 30 pixels beyond each edge of the bar, more than the 21 the jitter can reach. White on
  // black has equal channels everywhere, so any pixel with unequal ones proves that the copies
  // were moved apart.
  for (int x = 270; x < 370; ++x) {
    const D3DCOLOR c = first[240 * kWidth + x];
    split = split || Channel(c, 16) != Channel(c, 8) || Channel(c, 8) != Channel(c, 0);
  }
  EXPECT_TRUE(split) << "the channels land in different places";
}

TEST_F(ImageFilterTest, DistortionWithoutAmplitudeGivesBackTheLayer) {
  auto dist = Load<CFilterDist>("FilterDist");
  const int32_t layer = Layer(Unique);
  // The reference is the same layer drawn by the plain filter, so both pictures take the same
  // route to the screen and can be compared exactly.
  const std::vector<D3DCOLOR> expected = Draw(*Load<CFilter>("FilterBasic"), layer);
  for (int32_t type = DIST_CRYSTAL; type <= DIST_POLAR; ++type) {
    dist->Type = type;
    dist->Intens = 0;
    // The variables and the time are set to non-zero values on purpose: the picture must stay
    // still because Intens is 0, not because the waves are.
    for (float& var : dist->Vars) var = 0.7f;
    dist->Run(1.3f);
    EXPECT_EQ(Draw(*dist, layer), expected) << type;
  }
  // One past DIST_POLAR; the black left by the clear shows that the layer was not drawn at all.
  dist->Type = 4;
  const std::vector<D3DCOLOR> screen = Draw(*dist, layer);
  EXPECT_EQ(screen[240 * kWidth + 320], 0xFF000000u) << "an unknown type draws nothing for the layer";
}

TEST_F(ImageFilterTest, DistortionMovesAMarkedTexelAsItsFormulaSays) {
  auto dist = Load<CFilterDist>("FilterDist");
  // A marked texel at (300, 200) on black.
  const int32_t layer = Layer([](int x, int y) { return x == 300 && y == 200 ? 0xFFFFFFFFu : 0xFF000000u; });
  // The circular case has both amplitudes at full intensity: 0.1 x 70 x 2 = 14 across and 0.05 x
  // 70 x 2 = 7 down. The last sine case halves its shift: 0.2 x 50 x 0.5 = 5. The shifts are whole
  // pixels, so the texel stays pure white instead of being blended with its neighbours.
  struct Case {
    int32_t Type;
    float Intens;
    float Vars[4];
    int DX, DY; // the texel shows this far from its place (the screen samples it that far ahead)
  } cases[] = {
      // Speed 0 keeps the waves at phase 0, where sin + cos = 1 and cos = 1.
      {DIST_CRYSTAL, 0.5f, {0, 0.1f, 0, 0}, -7, 0},       // 0.1 x 70 x 0.5 x 2 = 7 pixels across
      {DIST_CRYSTAL, 1.0f, {0, 0, 0, 0.05f}, 0, -7},      // 0.05 x 70 x 2 = 7 pixels down
      {DIST_CIRC_CRYSTAL, 1.0f, {0, 0.1f, 0, 0.05f}, -14, -7},
      {DIST_SIN, 1.0f, {0.2f, 0, 0.1f, 0}, -10, -5},      // 0.2 x 50 = 10 across, 0.1 x 50 = 5 down
      {DIST_SIN, 0.5f, {0.2f, 0, 0, 0}, -5, 0},
  };
  for (const Case& c : cases) {
    dist->Type = c.Type;
    dist->Speed = 0;
    dist->Intens = c.Intens;
    // Every case writes the same four variables, so no amplitude is carried over from the case
    // before.
    for (int k = 0; k < 4; ++k) dist->Vars[k] = c.Vars[k];
    const std::vector<D3DCOLOR> screen = Draw(*dist, layer);
    // The signs are negative because each screen pixel samples ahead of itself: with a shift of 7,
    // the texel at x = 300 shows at x = 293.
    EXPECT_EQ(screen[(200 + c.DY) * kWidth + 300 + c.DX], 0xFFFFFFFFu) << c.Type << " " << c.DX << "," << c.DY;
    // Exactly one white pixel on the whole screen means the texel moved intact and was neither
    // doubled nor smeared.
    int lit = 0;
    for (D3DCOLOR pixel : screen) lit += pixel == 0xFFFFFFFFu;
    EXPECT_EQ(lit, 1) << c.Type;
  }
}

TEST_F(ImageFilterTest, PolarDistortionMapsAngleAcrossAndDistanceDown) {
  auto dist = Load<CFilterDist>("FilterDist");
  dist->Type = DIST_POLAR;
  dist->Intens = 1.0f;
  dist->Vars[0] = 0.5f;
  dist->Vars[1] = 1.0f;
  // H and E are the grid point, 0 to 1 across and down. U is the angle as a fraction of a turn,
  // and V is twice the distance from the centre times Vars[0]. The corner (1, 1) with 3 gives 2 x
  // 0.7071 x 3 = 4.2426, less 4 = 0.2426. The last case gives 2 x 0.5 x 2 = 2, which comes down to
  // 1 and not to 0.
  struct Case {
    float H, E, Var1;
    float U, V;
  } cases[] = {
      {1.0f, 0.5f, 0.5f, 0.0f, 0.5f},    // right of the centre: angle 0
      {0.5f, 1.0f, 0.5f, 0.25f, 0.5f},   // below it: a quarter turn
      {0.0f, 0.5f, 0.5f, 0.5f, 0.5f},    // left of it: half a turn
      {0.5f, 0.0f, 0.5f, 0.75f, 0.5f},   // above it: -0.25 wrapped into [0, 1)
      {1.0f, 1.0f, 3.0f, 0.125f, 4.2426405f - 4.0f}, // distance 4.24 brought down into [0, 1]
      {0.5f, 1.0f, 2.0f, 0.25f, 1.0f},   // distance exactly 1 stays 1
  };
  for (const Case& c : cases) {
    dist->Vars[0] = c.Var1;
    float uv[2];
    dist->GridUV(c.H, c.E, kWidth, kHeight, uv);
    EXPECT_NEAR(uv[0], c.U, 1e-5) << c.H << "," << c.E;
    EXPECT_NEAR(uv[1], c.V, 1e-5) << c.H << "," << c.E;
  }
  // A partial remap blends the two: halfway between the grid point and its polar place.
  dist->Intens = 0.5f;
  dist->Vars[0] = 0.5f;
  float uv[2];
  dist->GridUV(0.5f, 1.0f, kWidth, kHeight, uv);
  // The grid point is (0.5, 1.0) and its polar place (0.25, 0.5), so the midpoint is (0.375,
  // 0.75).
  EXPECT_NEAR(uv[0], 0.375f, 1e-5);
  EXPECT_NEAR(uv[1], 0.75f, 1e-5);
}

TEST_F(ImageFilterTest, HeatTrailsWhereThePictureMovedAndSettlesOnAStillPicture) {
  auto heat = Load<CFilterHeat>("FilterHeat");
  ASSERT_NE(heat, nullptr) << Log();
  auto square = [](int left) {
    // The inner function captures left by value, because the outer call that owns it has returned
    // by the time Layer uses it.
    return [left](int x, int y) { return x >= left && x < left + 60 && y >= 200 && y < 260 ? 0xFFFFFFFFu : 0xFF000000u; };
  };
  // The squares cover columns 200 to 259 and 400 to 459. They do not overlap, so anything lit at
  // the old place in frame 2 is trail, not layer.
  const int32_t before = Layer(square(200)), after = Layer(square(400));
  const std::vector<D3DCOLOR> plainAfter = Draw(*Load<CFilter>("FilterBasic"), after);

  EXPECT_FALSE(heat->HeatFlip);
  Draw(*heat, before);
  EXPECT_TRUE(heat->HeatFlip) << "the next frame writes the other heat texture";
  // Has to be copied between the two frames: the first frame wrote HeatB, and the comparison after
  // the second shows that it was left alone.
  const std::vector<D3DCOLOR> heatB = Pixels(heat->HeatB);
  const std::vector<D3DCOLOR> second = Draw(*heat, after);
  EXPECT_FALSE(heat->HeatFlip);
  EXPECT_EQ(Pixels(heat->HeatB), heatB) << "frame 2 wrote HeatA, not HeatB";
  EXPECT_NE(second, plainAfter) << "the square's move leaves heat in frame 2";
  EXPECT_GT(Channel(second[230 * kWidth + 230], 16), 0) << "where the square was, the heat glows warm";
  // The filter compares each frame with the one before, so it must end by storing the layer it has
  // just drawn.
  EXPECT_EQ(Pixels(heat->PrevFrame), Pixels(after)) << "the layer is kept for the next frame";

  // On a still picture the heat cools: the trail fades and nothing runs away to white.
  std::vector<D3DCOLOR> screen;
  // Each frame continues from the last one's heat, so the layer has to be drawn repeatedly for the
  // trail to fade; one frame would not show it.
  for (int frame = 0; frame < 80; ++frame) screen = Draw(*heat, after);
  int largest = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (x < 390 || x >= 470 || y < 190 || y >= 270) largest = std::max(largest, Channel(screen[y * kWidth + x], 16));
  EXPECT_LE(largest, 3) << "away from the square only a faint warmth is left";
  EXPECT_EQ(screen[230 * kWidth + 430], 0xFFFFFFFFu);
}

TEST_F(ImageFilterTest, SpriteSizesGrowWithTheLayersBrightness) {
  WriteWhiteImage("dot.png");
  std::unique_ptr<CFilter> filter = Load("<filter filterclass=\"FilterSpriter\"><sprite>dot.png</sprite></filter>");
  auto* spriter = dynamic_cast<CFilterSpriter*>(filter.get());
  ASSERT_NE(spriter, nullptr);
  spriter->Resolution = 0; // 20 columns 32 pixels apart, the first centred on x = 16
  struct Case {
    D3DCOLOR Layer;
    int Span; // lit pixels across one sprite
  } cases[] = {{0xFF000000u, 2}, {0xFFFFFFFFu, 25}}; // sizes 2 and 2 + 23.1 x 765 / 768 = 25.0
  for (const Case& c : cases) {
    const int32_t layer = Layer([&](int, int) { return c.Layer; });
    Draw(*spriter, layer);
    // The sprites are drawn opaque into work target 0 over a transparent clear, whatever their colour.
    const std::vector<D3DCOLOR> sprites = Pixels(GetWorkTarget(WORK_TARGET_COPY));
    for (int column : {0, 7, 19}) {
      int span = 0;
      // Row 16 runs through the centres of the first row of sprites, and a row of the work target
      // is 1024 pixels long. Each window is 32 wide and the largest sprite 25, so a window holds
      // one sprite only.
      for (int x = column * 32; x < column * 32 + 32; ++x) span += sprites[16 * 1024 + x] >> 24 != 0;
      EXPECT_EQ(span, c.Span) << std::hex << c.Layer << std::dec << " column " << column;
    }
  }
  const int32_t white = Layer([](int, int) { return 0xFFFFFFFFu; });
  const std::vector<D3DCOLOR> screen = Draw(*spriter, white);
  EXPECT_EQ(screen[16 * kWidth + 16], 0xFFFFFFFFu) << "the sprites reach the screen";
  // A sprite 25 wide centred on 16 begins about 3 pixels in, so the corner lies in the gap.
  EXPECT_EQ(screen[0], 0xFF000000u) << "between the sprites the layer is gone";
}

TEST_F(ImageFilterTest, BrokenDefinitionsAndOutOfRangeValuesLoadWithALogLineAndDrawSoundly) {
  struct Case {
    // The first two definitions keep the requested class without an image; the third names an
    // unknown class and gets the plain filter. All three must still draw something.
    const char* Body;
    const char* Line; // in the log
  } cases[] = {
      {"<filter filterclass=\"FilterSpriter\"/>", "ERR: Can't find sprite tag on specified CFilterSpriter\n"},
      {"<filter filterclass=\"FilterSpriter\"><sprite>nowhere.png</sprite></filter>",
       "Err: Can't load sprite nowhere.png on specified CFilterSpriter\n"},
      {"<filter filterclass=\"FilterPixelated\"/>", "ERR: Can't load FilterClass FilterPixelated\n"},
  };
  const int32_t white = Layer([](int, int) { return 0xFFFFFFFFu; });
  for (const Case& c : cases) {
    std::unique_ptr<CFilter> filter = Load(c.Body);
    // The log is searched as a whole rather than cut per case, which works because each case
    // expects a different line.
    EXPECT_NE(Log().find(c.Line), std::string::npos) << Log();
    const std::vector<D3DCOLOR> screen = Draw(*filter, white);
    int lit = 0;
    for (D3DCOLOR pixel : screen) lit += (pixel & 0xFFFFFF) != 0;
    // Sprites leave gaps between them, so only a tenth of the screen, 30720 pixels, has to be lit.
    EXPECT_GT(lit, kWidth * kHeight / 10) << c.Body << ": the layer still shows";
  }

  // Values far outside their sliders: each filter still draws, and what it draws is finite colour.
  const float huge = 1e9f, negative = -5.0f;
  const int32_t badType = 99;
  std::vector<std::unique_ptr<CFilter>> filters;
  for (const char* key : {"FilterPixelate", "FilterRGB", "FilterDist", "FilterSpriter"}) {
    for (const float* value : {&huge, &negative}) {
      std::unique_ptr<CFilter> filter = Load(std::string("<filter filterclass=\"") + key + "\"/>");
      // Nine numbers cover the longest list, FilterDist's; the filters with fewer variables ignore
      // the rest.
      for (int32_t var = 0; var < 9; ++var) filter->SetVar(var, value);
      // Variable 0 of FilterDist is an int32_t, so the float bits the loop put there are replaced
      // with a definite type number outside the known ones.
      if (std::string(key) == "FilterDist") filter->SetVar(0, &badType);
      filter->Run(1.0f);
      Draw(*filter, white);
      // Whatever the values were, the filter has to leave the back buffer as the current target,
      // or later drawing would go into a work target.
      EXPECT_EQ(g_Renderer.CurrentTarget, -1) << key;
    }
  }
}
