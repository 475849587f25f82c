/*
 * Writes small state files and effects into the scratch folder, loads them through the pool and
 * checks what reaches the device and the log. A state file is tested by applying its pass and
 * reading the states back from the device. An effect is tested through the technique and parameter
 * tables of its CShader and through the messages logged while it loads. The log is read as text,
 * and where a message must not be repeated, its first and last positions are compared.
 */
#include <cstring>

#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader.h"
#include "render/shader_constants.h"
#include "render_fixture.h"

namespace {

// The getters below read from the device and not from the shader object, so a test has to apply a
// file before it asks for states.
class ShaderTest : public RenderTest {
 protected:
  // Loads a render-state file and applies its recorded block, so the device's getters show what it recorded.
  CShader* ApplyStateFile(const std::string& xml) {
    WriteFile("states.xml", xml);
    int id = g_Pool->LoadShader("states.xml");
    // This is an EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns a pointer.
    EXPECT_GE(id, 0) << Log();
    CShader* shader = g_Pool->GetShader(id);
    // A failed load is handed on as null, so a caller that uses the shader has to check the
    // pointer first.
    if (!shader) return nullptr;
    EXPECT_EQ(shader->Kind, 0);
    // A state file has no techniques, so an index such as 5 is ignored. An effect returns 0 for an
    // index out of range.
    EXPECT_EQ(shader->Begin(5), 1) << "a render-state file always has one pass";
    shader->BeginPass(0);
    return shader;
  }
  DWORD RenderState(D3DRENDERSTATETYPE state) {
    // The preset differs from every value the tests expect, so a getter that fails and writes
    // nothing cannot pass for a correct 0.
    DWORD value = 0xDEADBEEF;
    g_Renderer.Device->GetRenderState(state, &value);
    return value;
  }
  DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    g_Renderer.Device->GetTextureStageState(stage, state, &value);
    return value;
  }
  DWORD SamplerState(DWORD stage, D3DSAMPLERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    g_Renderer.Device->GetSamplerState(stage, state, &value);
    return value;
  }
};

} // namespace

TEST_F(ShaderTest, EmptyStateFileRecordsTheDefaults) {
  IDirect3DDevice9* device = g_Renderer.Device;
  // These values differ from the defaults and are set before the file is applied, so a default
  // seen afterwards must come from the recorded block and not from the device's initial state.
  device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, 0x12345678);
  device->SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
  CShader* shader = ApplyStateFile("<shader></shader>");
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(RenderState(D3DRS_BLENDFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_NONE));
  EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 0u);
  // The block touches only what it recorded. ZFUNC has no default in it, so the value set above
  // survives.
  EXPECT_EQ(RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_NEVER)) << "not given: not recorded";
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE));
  EXPECT_EQ(SamplerState(0, D3DSAMP_MINFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(shader->VertexShader, nullptr);
  EXPECT_EQ(shader->PixelShader, nullptr);
  EXPECT_TRUE(shader->HasNoVertexShader());
}

TEST_F(ShaderTest, StateFileValuesIgnoreCaseButElementNamesDoNot) {
  ApplyStateFile(
      "<shader><FILLMODE>wireframe</FILLMODE><fillmode>point</fillmode><CULLMODE>ccw</CULLMODE>"
      "<ZENABLE>usew</ZENABLE><ZFUNC>GreaterEqual</ZFUNC><SRCBLEND>ONE</SRCBLEND><DESTBLEND>invsrcalpha</DESTBLEND>"
      "<BLENDOP>revsubtract</BLENDOP><ALPHAREF>128</ALPHAREF><TEXTUREFACTOR>0x80FF0000</TEXTUREFACTOR>"
      "<POINTSIZE>2,5</POINTSIZE><ALPHABLENDENABLE>true</ALPHABLENDENABLE>"
      "<STAGE0><COLOROP>modulate2x</COLOROP><COLORARG1>ITEXTURE</COLORARG1><COLORARG2>ACURRENT</COLORARG2>"
      "<ALPHAARG1>idiffuse</ALPHAARG1><ALPHAARG2>IDIFFUSE</ALPHAARG2><ADDRESSU>clamp</ADDRESSU>"
      "<BORDERCOLOR>FF00FF00</BORDERCOLOR><TEXCOORDINDEX>1</TEXCOORDINDEX></STAGE0>"
      "<STAGE2/></shader>");
  EXPECT_EQ(RenderState(D3DRS_FILLMODE), static_cast<DWORD>(D3DFILL_WIREFRAME));
  EXPECT_EQ(RenderState(D3DRS_CULLMODE), static_cast<DWORD>(D3DCULL_CCW));
  EXPECT_EQ(RenderState(D3DRS_ZENABLE), static_cast<DWORD>(D3DZB_USEW));
  EXPECT_EQ(RenderState(D3DRS_ZFUNC), static_cast<DWORD>(D3DCMP_GREATEREQUAL));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
  EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 128u);
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0x80FF0000u);
  EXPECT_EQ(RenderState(D3DRS_ALPHABLENDENABLE), static_cast<DWORD>(TRUE));
  const float size = 2.5f;
  // Direct3D takes float render states as the bits of the float in a DWORD, so 2.5 is compared by
  // its bit pattern and not as a number. Copying the bytes avoids an invalid pointer cast.
  DWORD sizeBits;
  std::memcpy(&sizeBits, &size, sizeof sizeBits);
  EXPECT_EQ(RenderState(D3DRS_POINTSIZE), sizeBits);
  EXPECT_EQ(StageState(0, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_MODULATE2X));
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG1), static_cast<DWORD>(D3DTA_TEXTURE | D3DTA_COMPLEMENT));
  EXPECT_EQ(StageState(0, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_CURRENT | D3DTA_ALPHAREPLICATE));
  EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG1), static_cast<DWORD>(D3DTA_DIFFUSE)) << "lower-case i is no modifier";
  EXPECT_EQ(StageState(0, D3DTSS_ALPHAARG2), static_cast<DWORD>(D3DTA_DIFFUSE | D3DTA_COMPLEMENT));
  EXPECT_EQ(SamplerState(0, D3DSAMP_ADDRESSU), static_cast<DWORD>(D3DTADDRESS_CLAMP));
  EXPECT_EQ(SamplerState(0, D3DSAMP_BORDERCOLOR), 0xFF00FF00u);
  EXPECT_EQ(StageState(0, D3DTSS_TEXCOORDINDEX), 1u);
  // A stage element without children records the stage defaults.
  EXPECT_EQ(SamplerState(2, D3DSAMP_MAGFILTER), static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(SamplerState(2, D3DSAMP_ADDRESSV), static_cast<DWORD>(D3DTADDRESS_WRAP));
  EXPECT_EQ(StageState(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_EQ(StageState(2, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TEXTURE));
  // Direct3D's own default for this state is the stage number, here 2, so a 0 shows that the block
  // really recorded it.
  EXPECT_EQ(StageState(2, D3DTSS_TEXCOORDINDEX), 0u);
}

TEST_F(ShaderTest, MissingShaderSourceIsLoggedAndTheFileStillLoads) {
  // Neither source file exists. Each failure gets a log line of its own, and the second shader is
  // still tried after the first has failed. The helper has already checked that the load gave a
  // valid id and a state-file shader.
  CShader* shader = ApplyStateFile(
      "<shader><vertexshader file=\"nothing.vsh\" function=\"main\" version=\"vs_1_1\"/>"
      "<pixelshader file=\"nothing.psh\" function=\"main\" version=\"ps_2_0\"/></shader>");
  ASSERT_NE(shader, nullptr);
  EXPECT_NE(Log().find("ERR: Can't load VertexShader from nothing.vsh\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("ERR: Can't load PixelShader from nothing.psh\n"), std::string::npos);
  // A vertex shader that was asked for but could not be loaded counts as having none.
  EXPECT_TRUE(shader->HasNoVertexShader());
}

TEST_F(ShaderTest, NeitherStateFileNorEffectFailsWithTheEffectMessage) {
  // The effect compiles a function that it does not define, and the text is no state file either,
  // so both ways of loading fail.
  WriteFile("broken.fx", "technique T { pass P { VertexShader = compile vs_2_0 Missing(); } }");
  EXPECT_EQ(g_Pool->LoadShader("broken.fx"), -1);
  EXPECT_NE(Log().find("ERR: Can't load D3D Effect file broken.fx\n"), std::string::npos) << Log();
  // A file that does not exist gives the same -1 as a broken one, so a caller needs only one
  // check.
  EXPECT_EQ(g_Pool->LoadShader("absent.fx"), -1);
}

TEST_F(ShaderTest, EffectTextureFailuresAreLoggedOnLinesOfTheirOwn) {
  // Plain has no SasResourceAddress and causes the first message; Missing has one, but its picture
  // does not exist, which causes the second. Neither stops the effect from loading, because its
  // technique compiles without the textures.
  WriteFile("textured.fx",
            "texture2D Plain;\n"
            "texture2D Missing < string SasResourceAddress = \"missing.png\"; >;\n"
            "sampler S = sampler_state { Texture = <Missing>; };\n"
            "float4 PS(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(S, uv); }\n"
            "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n");
  EXPECT_GE(g_Pool->LoadShader("textured.fx"), 0) << Log();
  EXPECT_NE(Log().find("ERR: Can't find SasResourceAddress on FX textured.fx\n"), std::string::npos) << Log();
  EXPECT_NE(Log().find("ERR: Can't load texture missing.png from FX textured.fx\n"), std::string::npos) << Log();
}

// The effect loads with its good technique; the author still hears, once and with file and line, of the one
// that does not compile (an error) and of the assembly one (left out by design), and of textures nothing loads.
TEST_F(ShaderTest, TechniquesThatCannotRunAreLoggedWithFileAndLine) {
  WriteFile("partial.fx",
            "texture Generic < string SasResourceAddress = \"generic.png\"; >;\n"
            "texture3D Volume;\n"
            "float4 Good() : COLOR0 { return 1; }\n"
            "float4 Bad() : COLOR0 { return Missing; }\n"
            "technique A { pass { PixelShader = compile ps_2_0 Good(); } }\n"
            "technique B { pass { PixelShader = compile ps_2_0 Bad(); } }\n"
            "technique C { pass { PixelShader = compile ps_2_0 Bad(); } }\n"
            "technique D { pass { PixelShader = asm { ps_2_0 mov oC0, c0 }; } }\n");
  int id = g_Pool->LoadShader("partial.fx");
  ASSERT_GE(id, 0) << Log();
  // Of the four techniques only A is kept: B and C use a shader that does not compile, and D is
  // written in assembly.
  EXPECT_EQ(g_Pool->GetShader(id)->TechniqueCount, 1);
  const std::string log = Log();
  const std::string compileError = "ERR: partial.fx(4): error: 'Missing' : unknown variable";
  EXPECT_NE(log.find(compileError), std::string::npos) << log;
  // Equal first and last positions mean that the text occurs once, although B and C both compile
  // Bad.
  EXPECT_EQ(log.find(compileError), log.rfind(compileError)) << "said once for both techniques\n" << log;
  // The compile error is reported once for the shader, but each technique that depends on it is
  // named separately. The texture messages carry no line number, and only parts of them are
  // compared.
  for (const char* line : {"ERR: partial.fx(6): error: technique 'B' cannot run: shader 'Bad' does not compile\n",
                           "ERR: partial.fx(7): error: technique 'C' cannot run: shader 'Bad' does not compile\n",
                           "WAR: partial.fx(8): warning: technique 'D' cannot run: assembly shaders",
                           "WAR: partial.fx: texture parameter 'Generic' has the generic type texture",
                           "declare it texture2D or textureCUBE\n",
                           "WAR: partial.fx: texture parameter 'Volume' is set by nothing"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// A sampler whose texture nothing loads samples black: the author hears which sampler and which texture, once;
// textures the effect loads and samplers left to the engine's stages say nothing.
TEST_F(ShaderTest, SamplersOfTexturesNothingSetsAreNamed) {
  // The length is given because the pixel contains zero bytes, at which a plain C string would
  // end: 11 bytes of header and 3 of colour make 14. The result is a picture of one red pixel.
  WriteFile("red.ppm", std::string("P6 1 1 255\n\xFF\x00\x00", 14));
  // Each sampler shows a different case: a texture that loads, one without an address, one of the
  // generic type, which is not loaded although its file exists, and one whose file is missing.
  // Stage names no texture at all and belongs to the engine. FromUnnamed writes its texture in
  // round brackets, so both spellings have to be understood. The shader reads from all five.
  WriteFile("unset.fx",
            "texture2D Loaded < string SasResourceAddress = \"red.ppm\"; >;\n"
            "texture2D Unnamed;\n"
            "texture Generic < string SasResourceAddress = \"red.ppm\"; >;\n"
            "textureCUBE Broken < string SasResourceAddress = \"missing.dds\"; >;\n"
            "sampler2D FromLoaded = sampler_state { Texture = <Loaded>; };\n"
            "sampler2D FromUnnamed = sampler_state { MinFilter = Linear; Texture = (Unnamed); };\n"
            "sampler FromGeneric = sampler_state { Texture = <Generic>; };\n"
            "samplerCUBE FromBroken = sampler_state { Texture = <Broken>; };\n"
            "sampler2D Stage : register(s0);\n"
            "float4 PS(float2 uv : TEXCOORD0) : COLOR0 {\n"
            "  return tex2D(FromLoaded, uv) + tex2D(FromUnnamed, uv) + tex2D(FromGeneric, uv) +\n"
            "         texCUBE(FromBroken, uv.xyy) + tex2D(Stage, uv);\n"
            "}\n"
            "technique T { pass P { PixelShader = compile ps_2_0 PS(); } }\n");
  ASSERT_GE(g_Pool->LoadShader("unset.fx"), 0) << Log();
  const std::string log = Log();
  for (const char* pair : {"'FromUnnamed' samples texture parameter 'Unnamed'",
                           "'FromGeneric' samples texture parameter 'Generic'",
                           "'FromBroken' samples texture parameter 'Broken'"}) {
    // The whole line is built, up to its line break, so that a message with the right names but
    // other wording does not pass.
    const std::string line = std::string("WAR: unset.fx: sampler ") + pair + ", which nothing sets: it samples black\n";
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find(line), log.rfind(line)) << "said once\n" << log;
  }
  // The names are searched with their quotes, as the warnings write them, so that only a mention
  // of exactly that sampler counts.
  EXPECT_EQ(log.find("'FromLoaded'"), std::string::npos) << log;
  EXPECT_EQ(log.find("'Stage'"), std::string::npos) << log;
}

TEST_F(ShaderTest, EffectTechniquesAndConstantBindings) {
  // Wave has a semantic, alpha only a name and Tint neither, which covers the three outcomes of
  // the binding. The assembly technique stands between two good ones, so that skipping it has to
  // close the gap in the table.
  WriteFile("three.fx",
            "float4 Wave : WAVE;\n"
            "float alpha;\n"
            "float4 Tint = float4(1, 0, 0, 1);\n"
            "float4 PS(float2 uv : TEXCOORD0) : COLOR0 { return Wave * alpha + Tint; }\n"
            "technique First { pass P0 { PixelShader = compile ps_2_0 PS(); } }\n"
            "technique Second { pass P0 { PixelShader = asm { ps_2_0 mov oC0, c0 }; } }\n"
            "technique ThirdWithAVeryLongNameThatIsCutAt31Chars { pass P0 { PixelShader = compile ps_2_0 PS(); } }\n");
  int id = g_Pool->LoadShader("three.fx");
  ASSERT_GE(id, 0) << Log();
  CShader* shader = g_Pool->GetShader(id);
  EXPECT_EQ(shader->Kind, 1);
  ASSERT_EQ(shader->TechniqueCount, 2) << "the technique that cannot run is skipped";
  EXPECT_STREQ(shader->TechniqueNames[0], "First");
  // The third technique moves up to index 1, and its name is cut to 31 characters.
  EXPECT_STREQ(shader->TechniqueNames[1], "ThirdWithAVeryLongNameThatIsCut");
  ASSERT_EQ(shader->ParamCount, 3);
  EXPECT_EQ(shader->Params[0].ConstantIndex, 5) << "bound to WAVE by semantic";
  EXPECT_EQ(shader->Params[1].ConstantIndex, 2) << "bound to ALPHA by name";
  // Tint matches no engine constant by semantic or name, which -1 records.
  EXPECT_EQ(shader->Params[2].ConstantIndex, -1);
  EXPECT_TRUE(shader->HasNoVertexShader());

  const float bands[4] = {0.25f, 0.5f, 0.75f, 1.0f};
  // Wave is a float4 bound to constant 5, so its four components come from the constants 5 to 8.
  // They have to be set before Begin, which copies the bound constants into the effect.
  for (int i = 0; i < 4; ++i) SetShaderConstant(5 + i, &bands[i]);
  EXPECT_EQ(shader->Begin(0), 1);
  float wave[4] = {};
  // Reads the value back from the effect itself, which shows that Begin passed it on and did not
  // only look up the binding.
  shader->Effect->GetValue(shader->Params[0].Handle, wave, sizeof wave);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wave[i], bands[i]) << "WAVE and WAVEFREQ1 to 3";
  shader->End();
  // Two techniques are valid, so 0 and 1 are the usable indices; 2 would be right only if the
  // skipped technique still counted. With 0 passes a caller's pass loop does not run.
  EXPECT_EQ(shader->Begin(2), 0) << "an index past the valid techniques draws nothing";
  EXPECT_EQ(shader->Begin(-1), 0);
}
