/*
 * Writes small filter XML files and one shared effect to disk, creates filters from them through
 * the factory, and checks the result in four places: the variable records, the shader constants,
 * the pixel at the screen centre and the log. A test loads a filter, changes its variables with
 * SetVar, then draws, because the draw is what carries values to the constants. Pool sizes taken
 * before any filter exists serve as the baseline for checking that textures and shaders are
 * released.
 */
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <memory>

#include "fx/fx.h"
#include "postfx/filter_factory.h"
#include "postfx/filter_shader.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"
#include "render/texture.h"
#include "render_fixture.h"

namespace {

// Three techniques painting red, green and blue, scaled by VAR3; a fourth that multiplies the layer by the
// stage-1 texture and by the spectrum's first band.
const char* const kEffect =
    "float Scale : VAR3;\n"
    "float Level : WAVEFREQ1;\n"
    "sampler2D Layer : register(s0);\n"
    "sampler2D Extra : register(s1);\n"
    "float4 Red() : COLOR0 { return float4(Scale, 0, 0, 1); }\n"
    "float4 Green() : COLOR0 { return float4(0, Scale, 0, 1); }\n"
    "float4 Blue() : COLOR0 { return float4(0, 0, Scale, 1); }\n"
    "float4 Mix(float2 uv : TEXCOORD0) : COLOR0 {\n"
    "  return float4((tex2D(Layer, uv) * tex2D(Extra, uv)).rgb * Level, 1);\n"
    "}\n"
    "technique Red { pass P { PixelShader = compile ps_2_0 Red(); } }\n"
    "technique Green { pass P { PixelShader = compile ps_2_0 Green(); } }\n"
    "technique Blue { pass P { PixelShader = compile ps_2_0 Blue(); } }\n"
    "technique Mix { pass P { PixelShader = compile ps_2_0 Mix(); } }\n";

// Fixture that supplies the effect file, the pool baselines and a layer texture shared by the
// draws of one test.
class FilterShaderTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    WriteFile("paint.fx", kEffect);
    // Taken after the base SetUp, so the renderer's own resources are counted, and before any
    // filter loads, so later growth belongs to the test.
    RendererTextures = g_Pool->Textures.size();
    RendererShaders = g_Pool->Shaders.size();
  }

  // What the renderer holds itself: its work targets and built-in effects.
  size_t RendererTextures = 0, RendererShaders = 0;

  // Writes a 4x4 PNG of one colour. The argument is packed as ARGB but stb wants the bytes in R,
  // G, B, A order, so 0xFF808080 becomes 80 80 80 FF for each pixel.
  void WriteImage(const std::string& name, uint32_t argb) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < 4 * 4; ++i)
      rgba.insert(rgba.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)});
    // The last argument is the row stride in bytes: 4 pixels of 4 bytes. A failed assertion here
    // leaves only this helper, not the calling test.
    ASSERT_TRUE(stbi_write_png((Root / name).c_str(), 4, 4, 4, rgba.data(), 4 * 4));
  }

  // Returns null when the factory produced something other than a shader filter. A failed load
  // still yields a plain CFilter, so the cast is what tells success from fallback, and callers
  // must check the result before using it.
  std::unique_ptr<CFilterShader> Load(const std::string& file, const std::string& body) {
    WriteFile(file, "<filter filterclass=\"FilterShader\">" + body + "</filter>");
    std::unique_ptr<CFilter> filter(CreateFilter(file.c_str()));
    auto* shader = dynamic_cast<CFilterShader*>(filter.get());
    // Ownership moves only when the cast succeeded; otherwise the first pointer keeps the fallback
    // filter and deletes it on return.
    if (shader) filter.release();
    return std::unique_ptr<CFilterShader>(shader);
  }

  // The centre of the back buffer after the filter draws layer (a solid layerColor target) over black.
  D3DCOLOR DrawCentre(CFilter& filter, D3DCOLOR layerColor = 0xFFFFFFFF) {
    // Created on the first draw and reused afterwards, so a test that draws owns exactly one pool
    // texture beyond those of its filter. Tests that count textures depend on this.
    if (Layer < 0) Layer = g_Pool->CreateTexture(8, 8, D3DFMT_A8R8G8B8, false, true, false, 0);
    g_Renderer.Device->ColorFill(g_Pool->GetTexture(Layer)->Surface, nullptr, layerColor);
    // Target -1 is the back buffer, the surface read back below. It is cleared to opaque black so
    // that a filter drawing nothing is seen as black.
    g_Renderer.SetRenderTarget(-1);
    g_Renderer.Clear(true, false, 0xFF000000, 1.0f);
    g_Renderer.BeginScene();
    TFXTargetInfo info;
    info.Target = Layer;
    filter.Draw(&g_Renderer, &info, 1.0f);
    g_Renderer.EndScene();
    const std::vector<D3DCOLOR> screen = ReadPixels(g_Renderer.BackBuffer, 640, 480);
    // Pixels are stored row by row, so row 240, column 320 is index 153920. The size check keeps a
    // failed read from indexing past the end.
    return screen.size() == 640u * 480u ? screen[240 * 640 + 320] : 0;
  }

  // Gives the first float of the named constant as it stands now, so call it after the draw whose
  // upload is being checked.
  static float Constant(const char* name) { return *ShaderConstantData(FindShaderConstant(name)); }

  int32_t Layer = -1;
};

} // namespace

// Index 0 is a technique selector built from the effect, and the XML variables follow in file
// order from index 1. Class and register names match in either case: "slider" and "var4" are both
// accepted.
TEST_F(FilterShaderTest, TheVariableListComesFromTheEffectAndTheXml) {
  auto filter = Load("paint.xml",
                     "<shader>paint.fx</shader>"
                     "<var varclass=\"slider\"><name>Scale</name><register>VAR3</register><value>0.25</value></var>"
                     "<var varclass=\"COMBO_BOX\"><name>Mode</name><register>var4</register><value>2</value>"
                     "<option>Soft</option><option>Hard</option><option>AVeryLongOptionName</option></var>"
                     "<var varclass=\"CHECK_BOX\"><register>VAR5</register><value>0</value></var>"
                     "<var varclass=\"EDIT_BOX\"><name>Label</name><register>VAR6</register></var>"
                     "<var varclass=\"SLIDER\"><name>Loose</name><value>0,5</value></var>");
  ASSERT_NE(filter, nullptr) << Log();
  ASSERT_EQ(filter->NumVars, 6);
  const TVar* vars = filter->GetVars();
  // Flag separates the generated selector (0) from the XML variables (1). Register is -1 where
  // nothing is driven: Loose names no register, and Label names VAR6 but has an unsupported class.
  // Label still takes a slot, so the indices after it do not shift.
  struct Expected {
    int32_t Class;
    const char* Name;
    uint8_t Flag;
    int32_t ValueType, Register;
  } expected[] = {
      {VAR_COMBO_BOX, "Technique", 0, BINDING_INT, -1},
      {VAR_SLIDER, "Scale", 1, BINDING_FLOAT, FindShaderConstant("VAR3")},
      {VAR_COMBO_BOX, "Mode", 1, BINDING_INT, FindShaderConstant("VAR4")},
      {VAR_CHECK_BOX, "unnamed", 1, BINDING_BYTE, FindShaderConstant("VAR5")},
      {VAR_EDIT_BOX, "Label", 1, BINDING_FLOAT, -1},
      {VAR_SLIDER, "Loose", 1, BINDING_FLOAT, -1},
  };
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(vars[i].Class, expected[i].Class) << i;
    EXPECT_EQ(vars[i].Index, i);
    EXPECT_STREQ(vars[i].Name, expected[i].Name);
    EXPECT_EQ(vars[i].Flag, expected[i].Flag) << i;
    EXPECT_EQ(filter->Bindings[i].ValueType, expected[i].ValueType) << i;
    EXPECT_EQ(filter->Bindings[i].Register, expected[i].Register) << i;
  }
  // The list carries a terminator one past the last variable, so NumVars does not include it.
  EXPECT_EQ(vars[6].Class, VAR_END);
  ASSERT_EQ(vars[0].NumOptions, 4);
  EXPECT_STREQ(vars[0].Options[0], "Red");
  EXPECT_STREQ(vars[0].Options[3], "Mix");
  ASSERT_EQ(vars[2].NumOptions, 3);
  EXPECT_STREQ(vars[2].Options[1], "Hard");
  // Fifteen characters survive of the option's longer name.
  EXPECT_STREQ(vars[2].Options[2], "AVeryLongOption") << "cut to what the record holds";
  // GetVar returns an untyped pointer, and the cast must follow the binding's ValueType: a float
  // for a slider, a 32-bit integer for a combo box, a single byte for a check box.
  EXPECT_EQ(*static_cast<const float*>(filter->GetVar(1)), 0.25f);
  EXPECT_EQ(*static_cast<const int32_t*>(filter->GetVar(2)), 2);
  EXPECT_EQ(*static_cast<const uint8_t*>(filter->GetVar(3)), 0);
  EXPECT_EQ(*static_cast<const float*>(filter->GetVar(5)), 0.5f) << "a decimal comma reads too";
  // Index 6 is the terminator's place, and it is refused just like a negative index.
  EXPECT_EQ(filter->GetVar(6), nullptr);
  EXPECT_EQ(filter->GetVar(-1), nullptr);
  EXPECT_NE(Log().find("WAR: FilterShader paint.xml: variable Label has unsupported class \"EDIT_BOX\"\n"),
            std::string::npos)
      << Log();
}

// Draws twice: first with the values from the XML, then after SetVar and after the constants have
// been overwritten from outside.
TEST_F(FilterShaderTest, VariablesReachTheirConstantsBeforeEveryDraw) {
  auto filter = Load("paint.xml",
                     "<shader>paint.fx</shader>"
                     "<var varclass=\"SLIDER\"><register>VAR3</register><value>0.25</value></var>"
                     "<var varclass=\"COMBO_BOX\"><register>VAR4</register><value>2</value></var>"
                     "<var varclass=\"CHECK_BOX\"><register>VAR5</register><value>0</value></var>"
                     "<var varclass=\"EDIT_BOX\"><register>VAR6</register></var>");
  ASSERT_NE(filter, nullptr) << Log();
  DrawCentre(*filter);
  // Constants hold floats, so the combo box's integer 2 arrives as 2.0 and the check box's byte 0
  // as 0.0.
  EXPECT_FLOAT_EQ(Constant("VAR3"), 0.25f);
  EXPECT_FLOAT_EQ(Constant("VAR4"), 2.0f);
  EXPECT_FLOAT_EQ(Constant("VAR5"), 0.0f);

  const float slider = 0.8f;
  const uint8_t on = 1;
  const char text[] = "1"; // shorter than a number: must not be read as one
  filter->SetVar(1, &slider);
  filter->SetVar(3, &on);
  filter->SetVar(4, text);
  // Indices outside the list must be ignored without touching memory beyond the records.
  filter->SetVar(9, &slider);
  filter->SetVar(-1, &slider);
  // Overwriting VAR3 after SetVar shows that the draw uploads the value; had SetVar alone done so,
  // 7 would remain. In VAR6 the marker has to survive, as the edit box is bound to no register.
  const float marker = 7.0f;
  SetShaderConstant(FindShaderConstant("VAR3"), &marker);
  SetShaderConstant(FindShaderConstant("VAR6"), &marker);
  DrawCentre(*filter);
  EXPECT_FLOAT_EQ(Constant("VAR3"), 0.8f) << "set again on the next draw";
  EXPECT_FLOAT_EQ(Constant("VAR5"), 1.0f);
  EXPECT_FLOAT_EQ(Constant("VAR6"), 7.0f) << "an unsupported variable drives nothing";
}

// VAR3 is set to 1 so that the chosen technique paints its channel at full strength.
TEST_F(FilterShaderTest, TheTechniqueVariableChoosesWhatIsDrawn) {
  auto filter = Load("paint.xml",
                     "<shader>paint.fx</shader>"
                     "<var varclass=\"SLIDER\"><register>VAR3</register><value>1</value></var>");
  ASSERT_NE(filter, nullptr) << Log();
  struct Case {
    int32_t Technique;
    D3DCOLOR Centre;
  } cases[] = {{0, 0xFFFF0000}, {2, 0xFF0000FF}, {1, 0xFF00FF00}, {4, 0xFF000000}, {-3, 0xFF000000}};
  for (const Case& c : cases) {
    filter->SetVar(0, &c.Technique);
    EXPECT_EQ(DrawCentre(*filter) & 0xFFFFFF, c.Centre & 0xFFFFFF) << "technique " << c.Technique;
  }
}

// The layer's texture on stage 0, the file's first texture on stage 1, and a spectrum band through the
// shader constant it is bound to by semantic.
TEST_F(FilterShaderTest, TexturesAndSpectrumConstantsFeedTheShader) {
  // The images must exist before Load, which reads them while creating the filter.
  WriteImage("half.png", 0xFF808080);
  WriteImage("other.png", 0xFFFFFFFF);
  // An element that fails still uses up its slot: the nameless and the absent texture fill slots 1
  // and 2 with -1, which makes other.png the fourth and surplus one.
  auto filter = Load("mix.xml",
                     "<shader>paint.fx</shader>"
                     "<texture file=\"half.png\"/><texture/><texture file=\"absent.png\"/>"
                     "<texture file=\"other.png\"/>");
  ASSERT_NE(filter, nullptr) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("WAR: FilterShader mix.xml specified more than 3 textures, discarding rest\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("ERR: Texture file not specified from FilterShader mix.xml\n"), std::string::npos);
  EXPECT_NE(log.find("ERR: Can't load texture absent.png from FilterShader mix.xml\n"), std::string::npos);
  EXPECT_GE(filter->Textures[0], 0);
  EXPECT_EQ(filter->Textures[1], -1);
  EXPECT_EQ(filter->Textures[2], -1);
  // No draw has happened yet, so the one extra texture is half.png.
  EXPECT_EQ(g_Pool->Textures.size(), RendererTextures + 1) << "the fourth texture is never loaded";

  const int32_t mix = 3;
  filter->SetVar(0, &mix);
  const float level = 0.5f;
  // Set by hand, since the test runs no audio analysis that would fill the band.
  SetShaderConstant(FindShaderConstant("WAVEFREQ1"), &level);
  // The layer is yellow, so red and green give 255 * 128/255 * 0.5 = 64, while blue stays 0
  // because the layer has none.
  const D3DCOLOR centre = DrawCentre(*filter, 0xFFFFFF00);
  EXPECT_NEAR(static_cast<int>(centre >> 16 & 0xFF), 64, 2) << std::hex << centre;
  EXPECT_NEAR(static_cast<int>(centre >> 8 & 0xFF), 64, 2);
  EXPECT_EQ(centre & 0xFF, 0u);

  filter.reset();
  // The count matches the earlier one but the texture differs: half.png is gone and the layer
  // target made by DrawCentre has taken its place, hence the check on the Id.
  EXPECT_TRUE(g_Pool->Textures.size() == RendererTextures + 1 && g_Pool->Textures.back()->Id == Layer)
      << "the filter released its own";
  EXPECT_EQ(g_Pool->Shaders.size(), RendererShaders);
}

TEST_F(FilterShaderTest, AFilterWithoutAUsableShaderFallsBackToThePlainOne) {
  // The technique compiles a function that is not defined, so the file exists but the effect
  // cannot be built.
  WriteFile("broken.fx", "technique T { pass P { PixelShader = compile ps_2_0 Missing(); } }");
  struct Case {
    const char* File;
    const char* Body;
    const char* Log;
  } cases[] = {
      {"noshader.xml", "<var varclass=\"SLIDER\"/>", "ERR: Can't load FilterClass filtershader\n"},
      {"absent.xml", "<shader>absent.fx</shader>",
       "ERR: Can't load Shader absent.fx from Filter absent.xml\nERR: Can't load FilterClass filtershader\n"},
      {"broken.xml", "<shader>broken.fx</shader>", "ERR: Can't load Shader broken.fx from Filter broken.xml\n"},
  };
  for (const Case& c : cases) {
    // The log grows across the cases, so the search starts where this case began and cannot match
    // an earlier message.
    const size_t before = Log().size();
    WriteFile(c.File, std::string("<filter filterclass=\"filtershader\">") + c.Body + "</filter>");
    std::unique_ptr<CFilter> filter(CreateFilter(c.File));
    // An exact type comparison is needed, because a CFilterShader is a CFilter too and a cast
    // would accept it.
    EXPECT_EQ(typeid(*filter), typeid(CFilter)) << c.File;
    EXPECT_TRUE(filter->Initialised);
    EXPECT_NE(Log().find(c.Log, before), std::string::npos) << c.File << "\n" << Log();
  }
  // Failed loads must leave no shader entry behind in the pool.
  EXPECT_EQ(g_Pool->Shaders.size(), RendererShaders);
}
