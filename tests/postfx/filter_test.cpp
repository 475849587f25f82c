/*
 * Checks the base filter at three levels: the factory's fallback to it, the device states
 * SetupBlend chooses for each blend mode, and the pixels Draw produces with them. The state tests
 * call SetupBlend directly and query the device, while the last test repeats the blend arithmetic
 * on the CPU and compares it with the back buffer. All of them share the global renderer, so
 * states are reset or set up again before each mode.
 */
#include <algorithm>
#include <cmath>
#include <memory>

#include "fx/fx.h"
#include "postfx/filter.h"
#include "postfx/filter_factory.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"
#include "render/texture.h"
#include "render_fixture.h"

using FilterTest = RenderTest;

namespace {

// The value stays 0 if the device refuses the query.
DWORD RenderState(D3DRENDERSTATETYPE state) {
  DWORD value = 0;
  g_Renderer.Device->GetRenderState(state, &value);
  return value;
}

// Reads stage 0, the one these tests examine.
DWORD StageState(D3DTEXTURESTAGESTATETYPE type) {
  DWORD value = 0;
  g_Renderer.Device->GetTextureStageState(0, type, &value);
  return value;
}

// The shift binds tighter than the mask, so shifts of 24, 16, 8 and 0 pick alpha, red, green and
// blue.
int Channel(D3DCOLOR color, int shift) { return static_cast<int>(color >> shift & 0xFF); }

} // namespace

// The factory returns a filter whatever the file holds, so callers need no null check. Silent
// cases expect an empty log: "none", the two spellings of the plain class, and a document whose
// root is not a filter.
TEST_F(FilterTest, EveryFailureEndsInThePlainFilter) {
  WriteFile("basic.xml", "<filter filterclass=\"FilterBasic\"/>");
  WriteFile("lower.xml", "<filter filterclass=\"filterbasic\"/>");
  WriteFile("sharpen.xml", "<filter filterclass=\"FilterSharpen\"/>");
  WriteFile("wobble.xml", "<filter filterclass=\"FilterWobble\"><intensity>3</intensity></filter>");
  WriteFile("noclass.xml", "<filter><intensity>3</intensity></filter>");
  WriteFile("other.xml", "<effect filterclass=\"FilterBasic\"/>");
  WriteFile("broken.xml", "<filter filterclass=\"FilterBasic\"");
  WriteFile("empty.xml", "");
  std::string deep; // 40,000 levels once overflowed the parser's stack
  // The tags are left open as well, but the depth limit is hit long before the end of the text, so
  // nesting is the error reported.
  for (int i = 0; i < 40000; ++i) deep += "<filter>";
  WriteFile("deep.xml", deep);
  struct Case {
    const char* File;
    const char* Log;
  } cases[] = {
      {"none", ""},
      {"basic.xml", ""},
      {"lower.xml", ""},
      {"sharpen.xml", "ERR: Can't load FilterClass FilterSharpen\n"},
      {"wobble.xml", "ERR: Can't load FilterClass FilterWobble\n"},
      {"noclass.xml", "ERR: FilterClass not specified on Filter noclass.xml\n"},
      {"other.xml", ""},
      {"broken.xml", "ERR: Can't parse filter file broken.xml: line 1: parsing element (filter)\n"},
      {"empty.xml", "ERR: Can't parse filter file empty.xml: empty document\n"},
      {"deep.xml", "ERR: Can't parse filter file deep.xml: line 1: elements nested deeper than 100 levels\n"},
  };
  for (const Case& c : cases) {
    size_t before = Log().size();
    std::unique_ptr<CFilter> filter(CreateFilter(c.File));
    ASSERT_NE(filter, nullptr) << c.File;
    EXPECT_EQ(typeid(*filter), typeid(CFilter)) << c.File;
    EXPECT_TRUE(filter->Initialised);
    EXPECT_EQ(filter->Name, c.File);
    EXPECT_EQ(filter->TextureFactor, 0xFFFFFFFFu);
    // The whole text logged since the case began is compared, so an extra message fails as surely
    // as a missing one.
    EXPECT_EQ(Log().substr(before), c.Log) << c.File;
  }
}

// With no variables the terminator sits at index 0, and GetVar treats it as out of range.
TEST_F(FilterTest, ThePlainFilterHasNoVariablesAndCountsItsTime) {
  std::unique_ptr<CFilter> filter(CreateFilter("none"));
  EXPECT_EQ(filter->GetVars()[0].Class, VAR_END);
  EXPECT_EQ(filter->GetVar(0), nullptr);
  // Run adds up the elapsed time it is given: four steps of 0.25 make 1.0.
  for (int i = 0; i < 4; ++i) filter->Run(0.25f);
  EXPECT_FLOAT_EQ(filter->Time, 1.0f);
  filter->End();
  EXPECT_FALSE(filter->Initialised);
  EXPECT_TRUE(filter->Name.empty());
}

// The factor's top byte is the layer alpha: 1.0 * 0.5 * 255 = 127.5, cut to 127 or 0x7F. Mode 5
// stores the inverse, 255 - 127 = 128 or 0x80.
TEST_F(FilterTest, SetupBlendSetsEachModesStates) {
  struct Case {
    int32_t Blend;
    DWORD BlendOp, SrcBlend, DestBlend;
    DWORD ColorOp, ColorArg1, ColorArg2;
    D3DCOLOR DeviceFactor, FieldFactor;
  } cases[] = {
      {0, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       0x7FFFFFFF, 0x7FFFFFFF},
      {1, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT, 0x7FFFFFFF,
       0x7FFFFFFF},
      {2, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       0x7FFFFFFF, 0x7FFFFFFF},
      {3, D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE,
       0x7FFFFFFF, 0x7FFFFFFF},
      {4, D3DBLENDOP_SUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_CURRENT, 0x7FFFFFFF, 0x7FFFFFFF},
      {5, D3DBLENDOP_ADD, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SELECTARG1, D3DTA_TEXTURE,
       D3DTA_CURRENT, 0x80FFFFFF, 0x80FFFFFF},
      {6, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE,
       0x7FFFFFFF, 0x7F123456},
      {7, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT,
       0x7FFFFFFF, 0x7F123456},
      {8, D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE,
       0x7FFFFFFF, 0x7F123456},
  };
  for (const Case& c : cases) {
    CFilter filter;
    filter.Init(nullptr);
    // The modes that put white into the device keep the field's own colour; the others use the field.
    if (c.FieldFactor != c.DeviceFactor) filter.TextureFactor = 0x00123456;
    TFXTargetInfo info;
    info.Blend = c.Blend;
    info.Alpha = 1.0f;
    // Clears what the previous mode left on the device, so a state that SetupBlend forgets to set
    // cannot pass by accident.
    g_Renderer.ApplyDefaultStates();
    g_Renderer.Device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT); // the modes that need it set it
    filter.SetupBlend(&g_Renderer, &info, 0.5f);
    const std::string mode = "mode " + std::to_string(c.Blend);
    EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), TRUE) << mode;
    EXPECT_EQ(RenderState(D3DRS_BLENDOP), c.BlendOp) << mode;
    EXPECT_EQ(RenderState(D3DRS_SRCBLEND), c.SrcBlend) << mode;
    EXPECT_EQ(RenderState(D3DRS_DESTBLEND), c.DestBlend) << mode;
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), D3DCULL_NONE) << mode;
    EXPECT_EQ(RenderState(D3DRS_ZENABLE), FALSE) << mode;
    EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), c.DeviceFactor) << mode;
    EXPECT_EQ(filter.TextureFactor, c.FieldFactor) << mode;
    EXPECT_EQ(StageState(D3DTSS_COLOROP), c.ColorOp) << mode;
    EXPECT_EQ(StageState(D3DTSS_COLORARG1), c.ColorArg1) << mode;
    EXPECT_EQ(StageState(D3DTSS_COLORARG2), c.ColorArg2) << mode;
    EXPECT_EQ(StageState(D3DTSS_ALPHAOP), D3DTOP_MODULATE) << mode;
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), D3DTA_TEXTURE) << mode;
    EXPECT_EQ(StageState(D3DTSS_ALPHAARG2), D3DTA_TFACTOR) << mode;
    // Constant 2 receives the product of the target's alpha and the layer alpha.
    EXPECT_FLOAT_EQ(*ShaderConstantData(2), 0.5f) << mode;
  }
}

// Mode 9 lies past the last known mode, so blending stays off as the defaults left it.
TEST_F(FilterTest, OtherModesAndFormatsSetOnlyTheCommonStates) {
  CFilter filter;
  filter.Init(nullptr);
  TFXTargetInfo info;
  info.Blend = 9;
  info.TargetFormat = D3DFMT_X8R8G8B8;
  info.Alpha = 4.0f; // beyond 1 the alpha byte saturates
  g_Renderer.ApplyDefaultStates();
  filter.SetupBlend(&g_Renderer, &info, 0.5f);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), FALSE);
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  // 4.0 * 0.5 reaches the constant unclamped, although the same product saturates to 0xFF in the
  // texture factor.
  EXPECT_FLOAT_EQ(*ShaderConstantData(2), 2.0f);
  EXPECT_EQ(StageState(D3DTSS_ALPHAOP), D3DTOP_SELECTARG1) << "a target without alpha uses the layer alpha only";
  EXPECT_EQ(StageState(D3DTSS_ALPHAARG1), D3DTA_TFACTOR);
}

// Each mode composed over a known back buffer, against the blend equations worked out by hand.
TEST_F(FilterTest, BlendModesComposeTheTextureOverTheBackBuffer) {
  // The channels are easy fractions: the destination is 0.4, 0.6, 0.2 and the source 0.8, 0.2, 0.6
  // with alpha 0.8. The byte 127 is 0.5 * 255 cut to an integer.
  const D3DCOLOR dest = 0xFF669933, source = 0xCCCC3399;
  const float layerAlpha = 0.5f, alphaByte = 127;
  int texture = g_Pool->CreateTexture(8, 8, D3DFMT_A8R8G8B8, false, true, false, 0);
  ASSERT_GE(texture, 0);
  g_Renderer.Device->ColorFill(g_Pool->GetTexture(texture)->Surface, nullptr, source);

  for (int32_t blend = 0; blend < 9; ++blend) {
    g_Renderer.SetRenderTarget(-1);
    g_Renderer.Clear(true, false, dest, 1.0f);
    g_Renderer.BeginScene();
    // A new filter for each mode keeps one mode's texture factor from carrying over into the next.
    CFilter filter;
    filter.Init(nullptr);
    TFXTargetInfo info;
    info.Target = texture;
    info.Blend = blend;
    filter.Draw(&g_Renderer, &info, layerAlpha);
    g_Renderer.EndScene();
    const std::vector<D3DCOLOR> screen = ReadPixels(g_Renderer.BackBuffer, 640, 480);
    ASSERT_EQ(screen.size(), 640u * 480u) << "the back buffer could not be read";
    const D3DCOLOR got = screen[240 * 640 + 320];

    const float as = Channel(source, 24) / 255.0f;
    // Texture alpha times factor alpha, as the stage modulates them: 0.8 * 127/255 = 0.398. The
    // mask mode uses the inverted byte, giving 0.8 * 128/255 = 0.402.
    const float a = as * (blend == BLEND_MASK ? 255 - alphaByte : alphaByte) / 255.0f;
    for (int shift : {16, 8, 0}) {
      const float s = Channel(source, shift) / 255.0f, d = Channel(dest, shift) / 255.0f;
      // Subtracting the texture from a white factor gives 1 - s.
      const float inverted = 1 - s;
      // Indexed by blend mode, so the order must follow the mode numbers. For red in mode 0, 0.8 *
      // 0.398 + 0.4 * 0.602 = 0.559, or about 143. The mask entry swaps the two weights because
      // its source blend overrides the destination blend. The last entry has no alpha because the
      // source is multiplied by its own colour.
      const float expected[9] = {
          s * a + d * (1 - a),        // AlphaBlend
          s * a + d,                  // Add
          d - s * a,                  // Subtract
          inverted * a + d * (1 - a), // Invert
          s * a - d * (1 - a),        // InvertDest
          s * (1 - a) + d * a,        // Mask
          d - inverted * a,           // Multiply
          d - s * a,                  // InvertMultiply
          d - inverted * inverted,    // ColorMultiply
      };
      // The device clamps too: green in mode 4 is 0.2 * 0.398 - 0.6 * 0.602, which is negative and
      // shows as 0.
      const float want = std::clamp(expected[blend], 0.0f, 1.0f) * 255;
      // Two steps of tolerance absorb the rounding of 8-bit stages and blending.
      EXPECT_NEAR(Channel(got, shift), want, 2.0) << "mode " << blend << ", channel at bit " << shift;
    }
  }
}
