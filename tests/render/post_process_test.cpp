/*
 * Draws the post-processing passes into render targets and judges them by what they leave behind:
 * the pixels read back, the screen vertices used and the render states still set on the device. A
 * typical test fills a target with a known picture, runs one pass on it and compares single pixels
 * or the whole image. The tests work on the global renderer and pool, and a texture is passed
 * around by its pool id. Vertex counts run from the last BeginFrame, so a test that counts calls
 * it right before the pass. Tests that supply their own effect files must restart the renderer,
 * since the built-in effects are loaded while it starts.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader.h"
#include "render/texture.h"
#include "render/vertex_formats.h"
#include "render_fixture.h"

namespace {

class PostProcessTest : public RenderTest {
 protected:
  // A render-target texture filled with one colour.
  int32_t Target(int width, int height, D3DCOLOR color) {
    int32_t id = g_Pool->CreateTexture(width, height, D3DFMT_A8R8G8B8, false, true, false, 0);
    // Direct3D leaves the contents of a new render target undefined, so a test may rely only on
    // pixels it has filled itself.
    Fill(id, color);
    return id;
  }
  void Fill(int32_t id, D3DCOLOR color, const RECT* rect = nullptr) {
    // A null rect fills the whole surface; otherwise right and bottom are exclusive, so {64, 64,
    // 65, 65} is a single texel.
    g_Renderer.Device->ColorFill(g_Pool->GetTexture(id)->Surface, rect, color);
  }
  std::vector<D3DCOLOR> Pixels(int32_t id) {
    CTexture* texture = g_Pool->GetTexture(id);
    // The pixels come row by row without padding, so the pixel at x, y is at index y * Width + x.
    return ReadPixels(texture->Surface, texture->Width, texture->Height);
  }
  // Vertices the screen ring has handed out since the last BeginFrame.
  static uint32_t ScreenVerticesUsed() { return g_Renderer.Buffers[VF_SCREEN].Position; }
  // Reads a state back from the device after a pass, which shows the value that the pass set last.
  static DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0;
    g_Renderer.Device->GetRenderState(state, &value);
    return value;
  }
  // Restarts the renderer in the scratch folder, so that a "resources" folder written there is looked at.
  void Restart() {
    // Shutdown has to come first so that Init looks for the effect files again. Ids taken from the
    // pool before this call must not be used afterwards.
    g_Renderer.Shutdown();
    ASSERT_TRUE(g_Renderer.Init(&Settings, nullptr)) << Log();
  }
};

// The shift binds tighter than the mask, so this takes bits 16 to 23. The int result lets tests
// subtract and compare without unsigned wrap-around.
int Red(D3DCOLOR c) { return static_cast<int>(c >> 16 & 0xFF); }

} // namespace

// The work targets are the first textures made in the pool, so index and pool id agree from 0 to
// 8. Target 8 is the odd one out: it lies in system memory and is no render target, as a copy for
// reading pixels on the CPU has to be.
TEST_F(PostProcessTest, WorkTargetsTakeTheFirstNineIdsAtTheirSizes) {
  struct Case {
    int Width, Height;
    bool RenderTarget;
  } cases[WORK_TARGET_COUNT] = {{1024, 1024, true}, {320, 240, true}, {128, 128, true},
                                {128, 128, true},   {320, 240, true}, {128, 128, true},
                                {128, 128, true},   {320, 240, true}, {640, 480, false}};
  for (int i = 0; i < WORK_TARGET_COUNT; ++i) {
    EXPECT_EQ(GetWorkTarget(i), i);
    const CTexture* texture = g_Pool->GetTexture(GetWorkTarget(i));
    ASSERT_NE(texture, nullptr) << i;
    EXPECT_EQ(texture->Width, cases[i].Width) << i;
    EXPECT_EQ(texture->Height, cases[i].Height) << i;
    EXPECT_EQ(texture->Format, D3DFMT_A8R8G8B8);
    EXPECT_EQ((texture->Usage & D3DUSAGE_RENDERTARGET) != 0, cases[i].RenderTarget) << i;
    EXPECT_EQ(texture->MemoryPool, cases[i].RenderTarget ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM) << i;
  }
  EXPECT_EQ(GetWorkTarget(-1), -1);
  EXPECT_EQ(GetWorkTarget(WORK_TARGET_COUNT), -1);
  // Nine work targets use up ids 0 to 8, so the first texture a caller creates gets 9.
  EXPECT_EQ(g_Pool->CreateTexture(8, 8, D3DFMT_A8R8G8B8, false, true, false, 0), 9) << "the next id follows them";
}

TEST_F(PostProcessTest, BuiltinEffectsComeFromTheEngineDataFolderWhenTheShowHasNone) {
  const char* files[BUILTIN_EFFECT_COUNT] = {"blurxglow.fx", "blurx.fx", "blury.fx",
                                             "boxblur.fx",   "heat1.fx", "heat2.fx"};
  const std::string log = Log();
  for (int i = 0; i < BUILTIN_EFFECT_COUNT; ++i) {
    const CShader* shader = g_Pool->GetShader(GetBuiltinEffect(i));
    ASSERT_NE(shader, nullptr) << files[i] << "\n" << log;
    EXPECT_EQ(shader->Kind, 1) << files[i];
    EXPECT_STREQ(shader->FileName, files[i]);
    // The folder has to end in "/data": for "/x/data", 7 characters long, rfind gives 2, which is
    // 7 - 5.
    EXPECT_EQ(std::string(shader->Directory).rfind("/data"), std::strlen(shader->Directory) - 5) << shader->Directory;
    // The leading slash shows that an absolute path was used; an effect of the show itself is
    // logged as coming from "resources" instead.
    EXPECT_NE(log.find(std::string("Built-in effect ") + files[i] + " from /"), std::string::npos) << log;
  }
  EXPECT_EQ(log.find("ERR"), std::string::npos) << log;
  EXPECT_EQ(GetBuiltinEffect(BUILTIN_EFFECT_COUNT), -1);
}

TEST_F(PostProcessTest, AShowsOwnResourcesReplaceSingleEffects) {
  // The name is in upper case on purpose: the lookup for blurx.fx has to find it regardless of
  // case. The shader ignores its input and returns plain red, so a red pixel can come only from
  // this file.
  WriteFile("resources/BLURX.FX", "float4 Red() : COLOR0 { return float4(1, 0, 0, 1); }\n"
                                  "technique T { pass P { PixelShader = compile ps_2_0 Red(); } }\n");
  Restart();
  const std::string log = Log();
  EXPECT_NE(log.find("Built-in effect blurx.fx from resources\n"), std::string::npos) << log;
  // Replacement works file by file: blury.fx is not in the show's folder and still comes from the
  // engine's.
  EXPECT_NE(log.find("Built-in effect blury.fx from /"), std::string::npos) << log;

  const int32_t tex = Target(128, 128, 0xFF000000);
  PassBlurHorz(&g_Renderer, tex, 1.0f);
  EXPECT_EQ(Pixels(tex)[64 * 128 + 64], 0xFFFF0000) << "the show's own blurx.fx drew";
}

TEST_F(PostProcessTest, AMissingOrBrokenEffectLeavesItsPassCompositingTheUnchangedWorkTarget) {
  // Three ways to fail: an effect that compiles a function it does not define, a state file cut
  // off in the middle, and text that is neither. All of them have to end in the same message.
  const char* contents[] = {"technique T { pass P { PixelShader = compile ps_2_0 Nowhere(); } }",
                            "<shader><STAGE0>", "float4 {"};
  for (const char* content : contents) {
    WriteFile("resources/blury.fx", content);
    // The search starts at the log's length before the restart, so that the message of an earlier
    // round cannot satisfy this one.
    const size_t before = Log().size();
    Restart();
    EXPECT_NE(Log().find("ERR: Can't load D3D Effect file blury.fx\n", before), std::string::npos) << Log();
    EXPECT_EQ(GetBuiltinEffect(BUILTIN_BLURY), -1);
    EXPECT_GE(GetBuiltinEffect(BUILTIN_BLURX), 0) << "the others still load";

    const int32_t tex = Target(128, 128, 0xFFFF0000);
    // The target is red and the work target green, so the two sources can be told apart. Without
    // its effect the pass cannot redraw the work target but still lays it over the target, which
    // turns every pixel green. The fill has to follow the restart, which sets up the work targets
    // anew.
    Fill(GetWorkTarget(WORK_TARGET_BLUR_A), 0xFF00FF00);
    PassBlurVert(&g_Renderer, tex, 1.0f);
    const std::vector<D3DCOLOR> pixels = Pixels(tex);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return p == 0xFF00FF00; }))
        << std::hex << pixels[0];
  }
}

TEST_F(PostProcessTest, DirectionalBlursSpreadOneTexelAlongTheirAxisSymmetrically) {
  // The 128 x 128 quad samples at texel corners, so the image also shifts half a texel: a texel at 64 lands on
  // pixels 64 and 65 across the blur, and the blur is symmetric about 64.5.
  struct Case {
    const char* Name;
    void (*Pass)(CRenderer*, int32_t, float);
    bool Horizontal;
  } cases[] = {{"horizontal", PassBlurHorz, true}, {"vertical", PassBlurVert, false}};
  for (const Case& c : cases) {
    const int32_t tex = Target(128, 128, 0xFF000000);
    const RECT texel = {64, 64, 65, 65};
    Fill(tex, 0xFFFFFFFF, &texel);
    c.Pass(&g_Renderer, tex, 1.0f);
    const std::vector<D3DCOLOR> pixels = Pixels(tex);
    // Swaps the coordinates for the vertical pass, so that the same checks serve both directions.
    auto at = [&](int along, int across) {
      return Red(c.Horizontal ? pixels[across * 128 + along] : pixels[along * 128 + across]);
    };
    int reach = 0;
    for (int along = 0; along < 128; ++along) {
      for (int across = 0; across < 128; ++across) {
        const int value = at(along, across);
        // Mirrors about 64.5: 64 pairs with 65 and 60 with 69. Positions 0 and 1 would mirror to
        // 129 and 128, outside the image, so they are compared with themselves.
        EXPECT_EQ(value, at(129 - along < 128 ? 129 - along : along, across)) << c.Name << " symmetric " << along;
        if (across != 64 && across != 65) {
          ASSERT_EQ(value, 0) << c.Name << " spread across at " << along << "," << across;
        }
        // Ends up as the distance from 64 to the farthest lit pixel on the high side; positions
        // below 64 give negative values and never win.
        if (across == 64 && value > 0) reach = std::max(reach, along - 64);
      }
      EXPECT_EQ(at(along, 64), at(along, 65)) << c.Name;
    }
    EXPECT_GE(reach, 4) << c.Name << " spreads several pixels along its axis";
    EXPECT_GT(at(64, 64), at(68, 64)) << c.Name << " falls off from the centre";
    EXPECT_EQ(pixels[0] >> 24, 0xFFu) << "opaque layer stays opaque";
  }
}

TEST_F(PostProcessTest, BoxBlurDoublesItsOffsetsAndWeakensTheOvershootingStep) {
  struct Case {
    float Radius;
    uint32_t Vertices; // two offset pairs of 4 vertices per iteration
    DWORD Factor;
  } cases[] = {
      {1.9f, 0, 0x80FFFFFF},   // n = 1: states only
      {2.0f, 16, 0x80FFFFFF},  // d = 1, 2; the last lands on n
      {3.5f, 24, 0x40FFFFFF},  // d = 1, 2, 4: 0x80 - (4 - 3) x 128 / 2
      {24.0f, 48, 0x40FFFFFF}, // d = 1 .. 32: 0x80 - 8 x 128 / 16
  };
  for (const Case& c : cases) {
    const int32_t tex = Target(64, 64, 0xFF000000);
    // Resets the ring's position, so that the count below belongs to this pass alone.
    g_Renderer.BeginFrame();
    PassBoxBlur(&g_Renderer, tex, c.Radius);
    // Each offset d costs 8 vertices: radius 3.5 takes d = 1, 2 and 4, which makes 24. At radius
    // 1.9 nothing is drawn, yet the texture factor is still set.
    EXPECT_EQ(ScreenVerticesUsed(), c.Vertices) << c.Radius;
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), c.Factor) << c.Radius;
    EXPECT_EQ(g_Renderer.CurrentTarget, tex);
  }

  // A white square grows soft edges in both directions; a flat image stays flat.
  const int32_t tex = Target(64, 64, 0xFF000000);
  const RECT square = {28, 28, 36, 36};
  Fill(tex, 0xFFFFFFFF, &square);
  PassBoxBlur(&g_Renderer, tex, 8.0f);
  std::vector<D3DCOLOR> pixels = Pixels(tex);
  // The square covers 28 to 35 in both directions, so x = 24 and y = 24 lie four pixels outside it
  // and were black before.
  EXPECT_GT(Red(pixels[32 * 64 + 24]), 0) << "left of the square";
  EXPECT_GT(Red(pixels[24 * 64 + 32]), 0) << "above the square";
  EXPECT_LT(Red(pixels[32 * 64 + 32]), 255) << "the centre gave some away";
  const int32_t flat = Target(64, 64, 0xFF606060);
  PassBoxBlur(&g_Renderer, flat, 24.0f);
  pixels = Pixels(flat);
  // Blending equal colours may round by one step, but larger drift would mean that the weights do
  // not add up to one.
  EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](D3DCOLOR p) { return std::abs(Red(p) - 0x60) <= 1; }));
}

TEST_F(PostProcessTest, RadialBlurClampsItsSizeAndDrawsOneCopyPerStep) {
  const float centre[2] = {0.5f, 0.5f};
  struct Case {
    float Size;
    // Each step draws one quad of 4 vertices, so 3 steps use 12. Zero or negative steps use none
    // and must leave the image as it was.
    int Steps;
    uint32_t Vertices;
  } cases[] = {{0.5f, 3, 12}, {1.0f, 3, 12}, {40.0f, 0, 0}, {40.0f, -2, 0}};
  std::vector<D3DCOLOR> first;
  for (const Case& c : cases) {
    const int32_t tex = Target(64, 64, 0xFF000000);
    const RECT bar = {30, 0, 34, 64};
    Fill(tex, 0xFFFFFFFF, &bar);
    const std::vector<D3DCOLOR> before = Pixels(tex);
    g_Renderer.BeginFrame();
    PassRadialBlur(&g_Renderer, tex, c.Size, 0.5f, c.Steps, centre);
    EXPECT_EQ(ScreenVerticesUsed(), c.Vertices) << c.Size << " " << c.Steps;
    EXPECT_EQ(g_Renderer.CurrentTarget, tex);
    const std::vector<D3DCOLOR> after = Pixels(tex);
    if (c.Steps <= 0) {
      EXPECT_EQ(after, before) << "no steps draw nothing";
    } else if (first.empty()) {
      // Keeps the result for size 0.5, which the next case, size 1.0, has to match exactly: sizes
      // below 1 are raised to 1.
      first = after;
    } else {
      EXPECT_EQ(after, first) << "size " << c.Size << " behaves as 1.0";
    }
  }
  // The bar covers columns 30 to 33, so column 29 is the first black one to its left.
  EXPECT_NE(first[32 * 64 + 29], 0xFF000000u) << "the bar spread sideways";
}

TEST_F(PostProcessTest, GlowsBrightenAroundBrightPartsAndLeaveDarkImagesAlone) {
  struct Case {
    const char* Name;
    void (*Pass)(CRenderer*, int32_t, float);
  } cases[] = {{"MipMap", PassGlowMipMap}, {"Pixel", PassGlowPixel}, {"Psycho", PassGlowPsycho}};
  for (const Case& c : cases) {
    // 0x30 is dark enough to add no glow at all, so the comparison is exact and allows no
    // rounding.
    const int32_t dark = Target(640, 480, 0xFF303030);
    c.Pass(&g_Renderer, dark, 1.0f);
    const std::vector<D3DCOLOR> darkPixels = Pixels(dark);
    EXPECT_TRUE(std::all_of(darkPixels.begin(), darkPixels.end(), [](D3DCOLOR p) { return p == 0xFF303030; }))
        << c.Name << std::hex << " " << darkPixels[240 * 640 + 320];
    EXPECT_EQ(g_Renderer.CurrentTarget, dark) << c.Name;

    const int32_t spot = Target(640, 480, 0xFF000000);
    const RECT square = {280, 200, 360, 280};
    Fill(spot, 0xFFFFFFFF, &square);
    c.Pass(&g_Renderer, spot, 1.0f);
    const std::vector<D3DCOLOR> pixels = Pixels(spot);
    // The square's last column is 359, so column 366 is 7 pixels outside it and can be lit only by
    // the glow.
    EXPECT_GT(Red(pixels[240 * 640 + 366]), 0) << c.Name << " glows right of the square";
    EXPECT_EQ(pixels[20 * 640 + 20], 0xFF000000u) << c.Name << " far away stays black";
  }
}

TEST_F(PostProcessTest, ShaderBoxBlurAlphaIsThreeHundredSixTimesClamped) {
  struct Case {
    float Alpha;
    // The factor's alpha byte is 306 times the argument: 0.5 gives 153, or 0x99, and 1.0 gives
    // 306, cut to 0xFF. A negative alpha does not become 0 but ends at 0xFF.
    DWORD Factor;
  } cases[] = {{1.0f, 0xFF000000}, {0.5f, 0x99000000}, {0.0f, 0}, {-0.1f, 0xFF000000}};
  for (const Case& c : cases) {
    const int32_t tex = Target(128, 128, 0xFF202020);
    PassBoxBlurPS(&g_Renderer, tex, c.Alpha);
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), c.Factor) << c.Alpha;
    // Mixing a flat colour with its own blur gives the same colour at any strength, so the
    // expected value does not depend on Alpha.
    EXPECT_NEAR(Red(Pixels(tex)[64 * 128 + 64]), 0x20, 1) << "a flat image blurs to itself at " << c.Alpha;
  }
}

TEST_F(PostProcessTest, ShrinkPointSamplesIntoWorkTargetZero) {
  const int32_t tex = Target(640, 480, 0xFFFF0000);
  const RECT right = {320, 0, 640, 480};
  Fill(tex, 0xFF0000FF, &right);
  float u = 0, v = 0;
  EXPECT_EQ(PassShrink(&g_Renderer, tex, 0.25f, &u, &v), GetWorkTarget(WORK_TARGET_COPY));
  // The returned pair is the used part of the 1024 x 1024 work target: 640 x 0.25 / 1024 = 0.15625
  // and 480 x 0.25 / 1024 = 0.1171875.
  EXPECT_FLOAT_EQ(u, 0.15625f);
  EXPECT_FLOAT_EQ(v, 0.1171875f);
  const std::vector<D3DCOLOR> pixels = Pixels(GetWorkTarget(WORK_TARGET_COPY));
  // The picture shrinks to 160 x 120, so the colour edge moves from 320 to 80. Point sampling
  // keeps it sharp; linear filtering could leave a mixed column there.
  for (int x = 0; x < 160; ++x)
    ASSERT_EQ(pixels[60 * 1024 + x], x < 80 ? 0xFFFF0000u : 0xFF0000FFu) << x;
}

TEST_F(PostProcessTest, PixelSpritesDrawAGridOfSpritesSizedByBrightness) {
  const int32_t sprite = Target(8, 8, 0xFFFFFFFF);
  // A density or size of 1e30 drew a sprite of 64 x 64 pixels at every pixel, seconds a frame: the grid now
  // stops where the sprites would cover the screen 64 times over (2^25 pixels at least, here), at 64-pixel sprites
  // 104 columns.
  struct Case {
    float Density;
    float MaxSize;
    // One vertex per sprite, so the vertex count is the number of grid points. At 64 pixels, 104 x
    // 78 sprites cover 33226752 pixels, just below 2^25 = 33554432. A NaN size must not upset the
    // limit: the grid then stops at one sprite per pixel.
    uint32_t Sprites;
  } cases[] = {{0.0f, 8.0f, 20 * 15},     {1.0f, 8.0f, 70 * 52},      {1e30f, 8.0f, 640 * 480},
               {1.67f, 64.0f, 103 * 77},  {1.69f, 64.0f, 104 * 78},   {1.7f, 64.0f, 104 * 78},
               {1e30f, 1e30f, 104 * 78},  {2147483647.0f, std::nanf(""), 640 * 480}};
  for (const Case& c : cases) {
    const int32_t tex = Target(640, 480, 0xFFFFFFFF);
    float u = 0, v = 0;
    g_Renderer.BeginFrame();
    EXPECT_EQ(PassPixelSprites(&g_Renderer, tex, sprite, c.Density, 2.0f, c.MaxSize, &u, &v), GetWorkTarget(0));
    EXPECT_EQ(ScreenVerticesUsed(), c.Sprites) << c.Density << " " << c.MaxSize;
    EXPECT_FLOAT_EQ(u, 0.625f);
    EXPECT_FLOAT_EQ(v, 0.46875f);
  }
  // Density 0: columns 32 pixels apart starting at 16. White gives 2 + 6 x 765 / 768 = 7.98 pixels, which covers
  // the pixel centres 13 to 19.
  const int32_t tex = Target(640, 480, 0xFFFFFFFF);
  const RECT darkRow = {0, 32, 640, 64};
  Fill(tex, 0xFF000000, &darkRow); // the second row of sprites samples y = 48: the smallest size, 2
  float u = 0, v = 0;
  PassPixelSprites(&g_Renderer, tex, sprite, 0.0f, 2.0f, 8.0f, &u, &v);
  const std::vector<D3DCOLOR> pixels = Pixels(GetWorkTarget(WORK_TARGET_COPY));
  auto lit = [&](int x, int y) { return pixels[y * 1024 + x] != 0; };
  // The next sprite is centred at 48 and covers 45 to 51, of which the loop sees 45 to 47.
  for (int x = 0; x < 48; ++x) EXPECT_EQ(lit(x, 16), (x >= 13 && x < 20) || (x >= 45)) << x;
  // A sprite of size 2 covers pixels 47 and 48. It is opaque black, so lit() sees its alpha while
  // red stays 0; the pixels around it are fully zero.
  for (int x = 40; x < 56; ++x) EXPECT_EQ(lit(x, 48) && Red(pixels[48 * 1024 + x]) == 0, x >= 47 && x < 49) << x;
  EXPECT_FALSE(lit(700, 16)) << "nothing beyond the picture's width";

  // The brightness is read from the 640 x 480 system-memory copy, which a 320 x 240 target does
  // not match. The work target's id is still returned.
  const int32_t small = Target(320, 240, 0xFFFFFFFF);
  g_Renderer.BeginFrame();
  EXPECT_EQ(PassPixelSprites(&g_Renderer, small, sprite, 0.0f, 2.0f, 8.0f, &u, &v), GetWorkTarget(0));
  EXPECT_EQ(ScreenVerticesUsed(), 0u) << "a target of another size than the read-back copy draws nothing";
}

TEST_F(PostProcessTest, FeedbackLaysTheSavedFrameBackTwoStepsDarkerEachFrame) {
  const int32_t tex = Target(640, 480, 0xFF808080);
  // Each round saves what the round before drew, so the loss adds up: 0x80, 0x7E, 0x7C.
  const D3DCOLOR expected[] = {0xFF7E7E7E, 0xFF7C7C7C};
  for (D3DCOLOR want : expected) {
    PassSaveFeedback(&g_Renderer, tex);
    Fill(tex, 0xFF000000); // the new frame
    PassDrawFeedback(&g_Renderer, tex, 1.0f);
    const std::vector<D3DCOLOR> pixels = Pixels(tex);
    EXPECT_EQ(pixels[0], want);
    // The first and last pixels together show that the saved frame covers the target from corner
    // to corner.
    EXPECT_EQ(pixels[479 * 640 + 639], want);
  }
}

TEST_F(PostProcessTest, WorkTargetsFollowTheScreenSizeAcrossADeviceReset) {
  // The device objects are released before the size changes and restored after it, so the new
  // textures are created at the new size.
  g_Renderer.ReleaseDeviceObjects();
  g_Renderer.ScreenWidth = 1280;
  g_Renderer.ScreenHeight = 720;
  g_Renderer.RestoreDeviceObjects();
  struct Case {
    int Index, Width, Height;
  } cases[] = {{0, 1280, 1024}, {1, 640, 360}, {2, 128, 128}, {4, 640, 360}, {7, 640, 360}, {8, 1280, 720}};
  for (const Case& c : cases) {
    const CTexture* texture = g_Pool->GetTexture(GetWorkTarget(c.Index));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(GetWorkTarget(c.Index), c.Index) << "same id";
    EXPECT_EQ(texture->Width, c.Width) << c.Index;
    EXPECT_EQ(texture->Height, c.Height) << c.Index;
    // Asks Direct3D for the real surface size, so that updated Width and Height fields alone are
    // not enough to pass.
    D3DSURFACE_DESC desc{};
    texture->Surface->GetDesc(&desc);
    EXPECT_EQ(static_cast<int>(desc.Width), c.Width) << c.Index;
  }
}
