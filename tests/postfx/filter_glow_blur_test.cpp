/*
 * Draws test layers through the blur and glow filters and checks single pixels of the resulting
 * back buffer, along with the filters' defaults and variables. Each test loads a filter through
 * the factory, sets its fields directly or through SetVar, makes a layer in the texture pool and
 * passes both to the inherited Draw. The layers are mostly a white square on black or transparent
 * black, so a pixel just outside the square shows how far an effect spreads.
 */
#include <cmath>
#include <memory>

#include "fx/fx.h"
#include "postfx/filter_blur.h"
#include "postfx/filter_factory.h"
#include "postfx/filter_glow.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"
#include "render/vertex_formats.h"
#include "expect_vars.h"
#include "filter_draw.h"
#include "render_fixture.h"

namespace {

class GlowBlurTest : public FilterDrawTest {
 protected:
  // Ownership passes to the caller only when the object really is a T. Otherwise the local pointer
  // deletes it and null is returned, which is how the factory's plain fallback filter shows up
  // here.
  template <typename T>
  std::unique_ptr<T> Load(const char* key) {
    WriteFile("f.xml", std::string("<filter filterclass=\"") + key + "\"/>");
    std::unique_ptr<CFilter> filter(CreateFilter("f.xml"));
    T* typed = dynamic_cast<T*>(filter.get());
    if (typed) filter.release();
    return std::unique_ptr<T>(typed);
  }

  // A screen-sized layer: black with a white square in the middle, or all one colour.
  int32_t Layer(D3DCOLOR background, bool square) {
    // The texture belongs to the pool, not to the caller, so tests that make one per loop pass
    // release it by its id.
    int32_t id = g_Pool->CreateTexture(640, 480, D3DFMT_A8R8G8B8, false, true, false, 0);
    IDirect3DSurface9* surface = g_Pool->GetTexture(id)->Surface;
    g_Renderer.Device->ColorFill(surface, nullptr, background);
    // Right and bottom are exclusive: the square covers x 280 to 359 and y 200 to 279, with (320,
    // 240) well inside.
    const RECT middle = {280, 200, 360, 280};
    if (square) g_Renderer.Device->ColorFill(surface, &middle, 0xFFFFFFFF);
    return id;
  }
};

// The shift binds tighter than the mask, so 0xFF336699 gives 0x33.
int Red(D3DCOLOR c) { return static_cast<int>(c >> 16 & 0xFF); }

} // namespace

TEST_F(GlowBlurTest, FactoryKeysBuildBothFiltersWithTheirDefaultsAndVariables) {
  // The lower-case key shows that the factory ignores the case of class names.
  auto glow = Load<CFilterGlow>("filterglow");
  ASSERT_NE(glow, nullptr) << Log();
  EXPECT_EQ(glow->GlowType, GLOW_PIXEL);
  EXPECT_FLOAT_EQ(glow->GlowIntensity, 1.0f);
  ExpectVars(glow->GetVars(), {{"GlowType", VAR_COMBO_BOX}, {"GlowIntensity", VAR_SLIDER}});
  EXPECT_EQ(glow->GetVars()[0].NumOptions, 3);
  EXPECT_STREQ(glow->GetVars()[0].Options[2], "Psycho (PS2.0)");

  auto blur = Load<CFilterBlur>("FilterBlur");
  ASSERT_NE(blur, nullptr) << Log();
  EXPECT_EQ(blur->BlurType, BLUR_BOX);
  EXPECT_FALSE(blur->Highlights);
  EXPECT_TRUE(blur->Anim);
  EXPECT_EQ(blur->Steps, 12);
  EXPECT_FLOAT_EQ(blur->Radio, 0.5f);
  EXPECT_FLOAT_EQ(blur->Intensity, 0.5f);
  ExpectVars(blur->GetVars(), {{"BlurType", VAR_COMBO_BOX}, {"Highlights", VAR_CHECK_BOX}, {"Radio", VAR_SLIDER},
                               {"Anim", VAR_CHECK_BOX}, {"AnimHRange", VAR_SLIDER}, {"AnimVRange", VAR_SLIDER},
                               {"AnimSpeed", VAR_SLIDER}, {"Intensity", VAR_SLIDER}});
  EXPECT_STREQ(blur->GetVars()[0].Options[4], "Vert");
  EXPECT_EQ(Log().find("ERR"), std::string::npos) << Log();
}

TEST_F(GlowBlurTest, VariablesStoreTheirValueTypesAndOtherNumbersAreIgnored) {
  auto blur = Load<CFilterBlur>("FilterBlur");
  const uint8_t on = 1;
  // SetVar takes an untyped pointer, so the caller must supply the type behind each number: an
  // int32_t for the combo box, one byte for a check box, a float for a slider.
  const int32_t vert = BLUR_VERT;
  const float value = 0.25f;
  blur->SetVar(0, &vert);
  blur->SetVar(1, &on);
  // Number 3 is the Anim check box, so it is left out of the float writes.
  for (int32_t var = 2; var < 8; ++var)
    if (var != 3) blur->SetVar(var, &value);
  // One past the last variable: it must be ignored, and GetVar gives null for it.
  blur->SetVar(8, &value);
  EXPECT_EQ(*static_cast<const int32_t*>(blur->GetVar(0)), BLUR_VERT);
  EXPECT_TRUE(*static_cast<const bool*>(blur->GetVar(1))) << "Highlights is stored and returned";
  EXPECT_FLOAT_EQ(blur->Radio, 0.25f);
  EXPECT_FLOAT_EQ(blur->AnimHRange, 0.25f);
  EXPECT_FLOAT_EQ(blur->AnimVRange, 0.25f);
  EXPECT_FLOAT_EQ(blur->AnimSpeed, 0.25f);
  EXPECT_FLOAT_EQ(blur->Intensity, 0.25f);
  EXPECT_EQ(blur->GetVar(8), nullptr);
  EXPECT_EQ(blur->GetVar(-1), nullptr);

  auto glow = Load<CFilterGlow>("FilterGlow");
  const int32_t psycho = GLOW_PSYCHO;
  glow->SetVar(0, &psycho);
  glow->SetVar(1, &value);
  glow->SetVar(2, &value);
  EXPECT_EQ(glow->GlowType, GLOW_PSYCHO);
  EXPECT_FLOAT_EQ(*static_cast<const float*>(glow->GetVar(1)), 0.25f);
  EXPECT_EQ(glow->GetVar(2), nullptr);
}

TEST_F(GlowBlurTest, TheRadialCentreWandersOnlyWhenAnimated) {
  // At speed 0 the time has no effect and the ranges scale the offset: 0.5 + 0.5 x 0.2 = 0.6
  // across and 0.5 + 2 x 0.17 = 0.84 down.
  struct Case {
    bool Anim;
    float Speed, HRange, VRange, Time;
    float X, Y;
  } cases[] = {
      {false, 1.0f, 1.0f, 1.0f, 3.0f, 0.5f, 0.5f},
      {true, 0.0f, 1.0f, 1.0f, 3.0f, 0.7f, 0.67f},       // x = 0: the formulas give (0.2, 0.17)
      {true, 0.0f, 0.5f, 2.0f, 3.0f, 0.6f, 0.84f},
      {true, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f + std::sin(3.1f) * 0.28f + std::cos(2.7f) * 0.2f,
       0.5f + std::cos(2.35f) * 0.17f + std::sin(3.35f) * 0.26f},
  };
  for (const Case& c : cases) {
    // A new filter for each case starts at time 0, so a single Run leaves Time equal to the step.
    auto blur = Load<CFilterBlur>("FilterBlur");
    blur->Anim = c.Anim;
    blur->AnimSpeed = c.Speed;
    blur->AnimHRange = c.HRange;
    blur->AnimVRange = c.VRange;
    blur->Run(c.Time);
    EXPECT_FLOAT_EQ(blur->Time, c.Time);
    EXPECT_NEAR(blur->AnimCenter[0], c.X, 1e-5) << c.Anim << " " << c.Speed;
    EXPECT_NEAR(blur->AnimCenter[1], c.Y, 1e-5) << c.Anim << " " << c.Speed;
  }
}

TEST_F(GlowBlurTest, EveryBlurTypeSoftensTheLayerAndIgnoresItsAlpha) {
  auto blur = Load<CFilterBlur>("FilterBlur");
  // Keeps the radial centre at (0.5, 0.5), the middle of the square, so the radial case spreads
  // evenly.
  blur->Anim = false;
  blur->Intensity = 1.0f;
  for (int32_t type = BLUR_RADIAL; type <= BLUR_VERT; ++type) {
    blur->BlurType = type;
    // Transparent white around an opaque square: the layer alpha alone decides, so all of it shows.
    const int32_t layer = Layer(0x00000000, true);
    const std::vector<D3DCOLOR> screen = Draw(*blur, layer);
    EXPECT_GT(Red(screen[240 * 640 + 320]), 0) << type;
    // A zoom from the centre keeps the square whole and spreads it outwards; the others soften its edge.
    if (type != BLUR_RADIAL) {
      EXPECT_LT(Red(screen[240 * 640 + 281]), 255) << type << " the square's edge softened";
    }
    // The probes lie four pixels outside the square. A horizontal blur cannot reach above it nor a
    // vertical one beside it, and comparing for equality catches a spread in the wrong direction
    // too.
    const bool spreadsX = type != BLUR_VERT, spreadsY = type != BLUR_HORZ;
    EXPECT_EQ(Red(screen[240 * 640 + 276]) > 0, spreadsX) << type << " left of the square";
    EXPECT_EQ(Red(screen[196 * 640 + 320]) > 0, spreadsY) << type << " above the square";
    g_Pool->ReleaseTexture(layer);
  }
  blur->BlurType = 5; // no pass: the layer drawn as it is
  // With no blur pass the edge stays sharp: column 281 is pure white and column 276 is the black
  // that Draw cleared to.
  const int32_t layer = Layer(0x00000000, true);
  const std::vector<D3DCOLOR> screen = Draw(*blur, layer);
  EXPECT_EQ(screen[240 * 640 + 281], 0xFFFFFFFF);
  EXPECT_EQ(screen[240 * 640 + 276], 0xFF000000);
}

TEST_F(GlowBlurTest, TheBoxTypeAsksForRadiusIntensityTimesThirtyTwo) {
  // Uses the defaults, box type and intensity 0.5, so the radius is 0.5 x 32 = 16.
  auto blur = Load<CFilterBlur>("FilterBlur");
  const int32_t layer = Layer(0xFF000000, true);
  g_Renderer.BeginFrame();
  Draw(*blur, layer);
  // Radius 16: d = 1, 2, 4, 8, 16, two offset quads each, then the layer's own quad.
  EXPECT_EQ(g_Renderer.Buffers[VF_SCREEN].Position, 5u * 8u + 4u);
}

TEST_F(GlowBlurTest, EveryGlowTypeBrightensAroundTheSquareAndAnUnknownTypeDrawsNothing) {
  auto glow = Load<CFilterGlow>("FilterGlow");
  for (int32_t type = GLOW_MIPMAP; type <= GLOW_PSYCHO; ++type) {
    glow->GlowType = type;
    const int32_t layer = Layer(0xFF000000, true);
    const std::vector<D3DCOLOR> screen = Draw(*glow, layer);
    EXPECT_EQ(Red(screen[240 * 640 + 320]), 255) << type;
    // The square ends at column 359, so column 366 is lit only by glow, while the far corner
    // checked next must stay black.
    EXPECT_GT(Red(screen[240 * 640 + 366]), 0) << type << " glows right of the square";
    EXPECT_EQ(screen[20 * 640 + 20], 0xFF000000u) << type;
    g_Pool->ReleaseTexture(layer);
  }
  // One past GLOW_PSYCHO. The layer is all white so that anything drawn would show; unlike the
  // blur, an unknown type here does not draw the plain layer.
  glow->GlowType = 3;
  const int32_t layer = Layer(0xFFFFFFFF, false);
  const std::vector<D3DCOLOR> screen = Draw(*glow, layer);
  EXPECT_EQ(screen[240 * 640 + 320], 0xFF000000u) << "nothing drawn for the layer";
}
