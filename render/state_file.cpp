// Render-state definition files: an XML "shader" element naming Direct3D states, up to four texture stages
// and optional HLSL vertex and pixel shaders.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "base/text.h"
#include "base/xml_document.h"
#include "base/xml_read.h"
#include "platform/d3dx9/d3dx9shader.h"
#include "platform/system/data_path.h"
#include "render/renderer.h"
#include "render/shader.h"

namespace {

// Pairs a word of the file with its Direct3D value.
struct Keyword {
  const char* Name;
  DWORD Value;
};

// An unknown word is not reported, it just becomes the fallback: a misspelt "LESSEQAL" in ZFUNC
// records D3DCMP_ALWAYS.
DWORD Lookup(const char* text, const Keyword* table, size_t count, DWORD fallback) {
  for (size_t i = 0; i < count; ++i)
    if (StrEqualNoCase(text, table[i].Name) == 0) return table[i].Value;
  return fallback;
}
// Takes the length from the array's type, so a table can grow without its callers changing.
template <size_t N>
DWORD Lookup(const char* text, const Keyword (&table)[N], DWORD fallback) {
  return Lookup(text, table, N, fallback);
}

// ALWAYS is absent because it is the fallback the callers pass: the word falls through the table
// and still yields D3DCMP_ALWAYS.
const Keyword kCompare[] = {{"NEVER", D3DCMP_NEVER},     {"LESS", D3DCMP_LESS},         {"EQUAL", D3DCMP_EQUAL},
                            {"LESSEQUAL", D3DCMP_LESSEQUAL}, {"GREATER", D3DCMP_GREATER}, {"NOTEQUAL", D3DCMP_NOTEQUAL},
                            {"GREATEREQUAL", D3DCMP_GREATEREQUAL}};
// ONE is left to the fallback in the same way, for both source and destination.
const Keyword kBlend[] = {
    {"ZERO", D3DBLEND_ZERO},           {"SRCCOLOR", D3DBLEND_SRCCOLOR},       {"INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
    {"SRCALPHA", D3DBLEND_SRCALPHA},   {"INVSRCALPHA", D3DBLEND_INVSRCALPHA}, {"DESTALPHA", D3DBLEND_DESTALPHA},
    {"INVDESTALPHA", D3DBLEND_INVDESTALPHA}, {"DESTCOLOR", D3DBLEND_DESTCOLOR}, {"INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
    {"SRCALPHASAT", D3DBLEND_SRCALPHASAT}, {"BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA},
    {"BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA}, {"BLENDFACTOR", D3DBLEND_BLENDFACTOR},
    {"INVBLENDFACTOR", D3DBLEND_INVBLENDFACTOR}};
// ADD comes from the fallback.
const Keyword kBlendOp[] = {{"SUBTRACT", D3DBLENDOP_SUBTRACT}, {"REVSUBTRACT", D3DBLENDOP_REVSUBTRACT},
                            {"MIN", D3DBLENDOP_MIN}, {"MAX", D3DBLENDOP_MAX}};
// LINEAR comes from the fallback, for minifying and magnifying alike.
const Keyword kFilter[] = {{"NONE", D3DTEXF_NONE}, {"POINT", D3DTEXF_POINT}, {"ANISOTROPIC", D3DTEXF_ANISOTROPIC}};
// WRAP comes from the fallback.
const Keyword kAddress[] = {{"MIRROR", D3DTADDRESS_MIRROR}, {"CLAMP", D3DTADDRESS_CLAMP},
                            {"BORDER", D3DTADDRESS_BORDER}, {"MIRRORONCE", D3DTADDRESS_MIRRORONCE}};
// The numbers are the D3DTEXTUREOP values written out, so SELECTARG1 here equals the
// D3DTOP_SELECTARG1 used as fallback.
const Keyword kOperation[] = {
    {"DISABLE", 1}, {"SELECTARG1", 2}, {"SELECTARG2", 3}, {"MODULATE", 4}, {"MODULATE2X", 5}, {"MODULATE4X", 6},
    {"ADD", 7}, {"ADDSIGNED", 8}, {"ADDSIGNED2X", 9}, {"SUBTRACT", 10}, {"ADDSMOOTH", 11},
    {"BLENDDIFFUSEALPHA", 12}, {"BLENDTEXTUREALPHA", 13}, {"BLENDFACTORALPHA", 14}, {"BLENDTEXTUREALPHAPM", 15},
    {"BLENDCURRENTALPHA", 16}, {"PREMODULATE", 17}, {"MODULATEALPHA_ADDCOLOR", 18}, {"MODULATECOLOR_ADDALPHA", 19},
    {"MODULATEINVALPHA_ADDCOLOR", 20}, {"MODULATEINVCOLOR_ADDALPHA", 21}, {"BUMPENVMAP", 22},
    {"BUMPENVMAPLUMINANCE", 23}, {"DOTPRODUCT3", 24}, {"MULTIPLYADD", 25}, {"LERP", 26}};
const Keyword kArgument[] = {{"CONSTANT", D3DTA_CONSTANT}, {"CURRENT", D3DTA_CURRENT}, {"DIFFUSE", D3DTA_DIFFUSE},
                             {"SELECTMASK", D3DTA_SELECTMASK}, {"SPECULAR", D3DTA_SPECULAR}, {"TEMP", D3DTA_TEMP},
                             {"TEXTURE", D3DTA_TEXTURE}, {"TFACTOR", D3DTA_TFACTOR}};

// Colours are written as AARRGGBB, so "80FF0000" is half-transparent red. Parsing stops at the
// first character that is not a hex digit, and text without any gives 0.
DWORD Hex(const char* text) { return static_cast<DWORD>(std::strtoul(text, nullptr, 16)); }

// Direct3D takes float states as the DWORD with the same bits: "1.0" must arrive as 0x3F800000,
// where a plain conversion would pass 1.
DWORD FloatBits(const char* text) {
  float f = ParseFloat(text);
  DWORD bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

// Only the word TRUE, in any case, switches a state on; "1" or "YES" gives FALSE.
DWORD TrueFalse(const char* text) { return StrEqualNoCase(text, "TRUE") == 0 ? TRUE : FALSE; }

// An optional upper-case "I" (complement) or "A" (alpha replicate), then a base word.
DWORD Argument(const char* text) {
  // "ITEXTURE" becomes D3DTA_TEXTURE with D3DTA_COMPLEMENT, 0x02 | 0x10 = 0x12. The prefix is
  // case-sensitive though the base word is not: "iTEXTURE" is looked up whole, matches nothing and
  // ends as D3DTA_DIFFUSE.
  DWORD modifier = 0;
  if (text[0] == 'I') modifier = D3DTA_COMPLEMENT;
  if (text[0] == 'A') modifier = D3DTA_ALPHAREPLICATE;
  const char* base = modifier ? text + 1 : text;
  return Lookup(base, kArgument, D3DTA_DIFFUSE) | modifier;
}

// Runs while the device is recording a state block, so these calls are stored and not carried out.
// A state read through given is left out of the block when its element is absent, and drawing then
// keeps the device's current value. A state read through orDefault is recorded every time, so it
// cannot leak in from the previous shader.
void RecordRenderStates(IDirect3DDevice9* device, const tinyxml2::XMLElement* shader) {
  auto set = [device](D3DRENDERSTATETYPE state, DWORD value) { device->SetRenderState(state, value); };
  // Null when the element is absent or empty ("not given").
  auto given = [shader](const char* name) { return XmlGetText(shader, name, nullptr); };
  auto orDefault = [shader](const char* name, const char* fallback) { return XmlGetText(shader, name, fallback); };
  // Any word other than FALSE or USEW turns the depth buffer on.
  if (const char* t = given("ZENABLE"))
    set(D3DRS_ZENABLE, StrEqualNoCase(t, "FALSE") == 0  ? D3DZB_FALSE
                       : StrEqualNoCase(t, "USEW") == 0 ? D3DZB_USEW
                                                        : D3DZB_TRUE);
  // An absent element and an unknown word differ here: the first leaves the comparison alone, the
  // second records ALWAYS.
  if (const char* t = given("ZFUNC")) set(D3DRS_ZFUNC, Lookup(t, kCompare, D3DCMP_ALWAYS));
  set(D3DRS_TEXTUREFACTOR, Hex(orDefault("TEXTUREFACTOR", "FFFFFFFF")));
  set(D3DRS_BLENDFACTOR, Hex(orDefault("BLENDFACTOR", "FFFFFFFF")));
  // An absent or unknown word means solid.
  const char* fill = orDefault("FILLMODE", "SOLID");
  set(D3DRS_FILLMODE, StrEqualNoCase(fill, "POINT") == 0       ? D3DFILL_POINT
                      : StrEqualNoCase(fill, "WIREFRAME") == 0 ? D3DFILL_WIREFRAME
                                                               : D3DFILL_SOLID);
  // Without the element both sides are drawn, unlike Direct3D's own default of culling
  // counter-clockwise faces.
  const char* cull = orDefault("CULLMODE", "NONE");
  set(D3DRS_CULLMODE, StrEqualNoCase(cull, "CCW") == 0  ? D3DCULL_CCW
                      : StrEqualNoCase(cull, "CW") == 0 ? D3DCULL_CW
                                                        : D3DCULL_NONE);
  if (const char* t = given("SHADEMODE"))
    set(D3DRS_SHADEMODE, StrEqualNoCase(t, "FLAT") == 0 ? D3DSHADE_FLAT : D3DSHADE_GOURAUD);
  if (const char* t = given("ALPHABLENDENABLE")) set(D3DRS_ALPHABLENDENABLE, TrueFalse(t));
  if (const char* t = given("ALPHATESTENABLE")) set(D3DRS_ALPHATESTENABLE, TrueFalse(t));
  set(D3DRS_ALPHAREF, static_cast<DWORD>(ParseInt(orDefault("ALPHAREF", "0"))));
  if (const char* t = given("ALPHAFUNC")) set(D3DRS_ALPHAFUNC, Lookup(t, kCompare, D3DCMP_ALWAYS));
  // Source and destination are recorded independently, so a file that gives only one of them
  // blends with whatever the device holds for the other.
  if (const char* t = given("SRCBLEND")) set(D3DRS_SRCBLEND, Lookup(t, kBlend, D3DBLEND_ONE));
  if (const char* t = given("DESTBLEND")) set(D3DRS_DESTBLEND, Lookup(t, kBlend, D3DBLEND_ONE));
  if (const char* t = given("BLENDOP")) set(D3DRS_BLENDOP, Lookup(t, kBlendOp, D3DBLENDOP_ADD));
  if (const char* t = given("POINTSPRITEENABLE")) set(D3DRS_POINTSPRITEENABLE, TrueFalse(t));
  if (const char* t = given("POINTSCALEENABLE")) set(D3DRS_POINTSCALEENABLE, TrueFalse(t));
  // The point sizes and scale factors are float states, hence the bit patterns.
  if (const char* t = given("POINTSIZE")) set(D3DRS_POINTSIZE, FloatBits(t));
  if (const char* t = given("POINTSIZE_MIN")) set(D3DRS_POINTSIZE_MIN, FloatBits(t));
  if (const char* t = given("POINTSCALE_A")) set(D3DRS_POINTSCALE_A, FloatBits(t));
  if (const char* t = given("POINTSCALE_B")) set(D3DRS_POINTSCALE_B, FloatBits(t));
  if (const char* t = given("POINTSCALE_C")) set(D3DRS_POINTSCALE_C, FloatBits(t));
}

// A stage element that is present defines nearly the whole stage, because defaults fill in what it
// omits: an empty one shows the texture's colour and alpha with linear filtering and wrapping.
// Only the border colour and the bump values are left to the device when not given.
void RecordStage(IDirect3DDevice9* device, DWORD stage, const tinyxml2::XMLElement* element) {
  auto given = [element](const char* name) { return XmlGetText(element, name, nullptr); };
  auto orDefault = [element](const char* name, const char* fallback) { return XmlGetText(element, name, fallback); };
  auto sampler = [device, stage](D3DSAMPLERSTATETYPE state, DWORD value) {
    device->SetSamplerState(stage, state, value);
  };
  auto texture = [device, stage](D3DTEXTURESTAGESTATETYPE state, DWORD value) {
    device->SetTextureStageState(stage, state, value);
  };
  // The mip filter is not among the recorded states, so the device's current setting stays in
  // force.
  sampler(D3DSAMP_MINFILTER, Lookup(orDefault("MINFILTER", "LINEAR"), kFilter, D3DTEXF_LINEAR));
  sampler(D3DSAMP_MAGFILTER, Lookup(orDefault("MAGFILTER", "LINEAR"), kFilter, D3DTEXF_LINEAR));
  sampler(D3DSAMP_ADDRESSU, Lookup(orDefault("ADDRESSU", "WRAP"), kAddress, D3DTADDRESS_WRAP));
  sampler(D3DSAMP_ADDRESSV, Lookup(orDefault("ADDRESSV", "WRAP"), kAddress, D3DTADDRESS_WRAP));
  sampler(D3DSAMP_ADDRESSW, Lookup(orDefault("ADDRESSW", "WRAP"), kAddress, D3DTADDRESS_WRAP));
  if (const char* t = given("BORDERCOLOR")) sampler(D3DSAMP_BORDERCOLOR, Hex(t));
  texture(D3DTSS_COLOROP, Lookup(orDefault("COLOROP", "SELECTARG1"), kOperation, D3DTOP_SELECTARG1));
  texture(D3DTSS_COLORARG1, Argument(orDefault("COLORARG1", "TEXTURE")));
  texture(D3DTSS_COLORARG2, Argument(orDefault("COLORARG2", "TEXTURE")));
  // Argument 0 matters only to the operations with three inputs, MULTIPLYADD and LERP.
  texture(D3DTSS_COLORARG0, Argument(orDefault("COLORARG0", "TEXTURE")));
  texture(D3DTSS_ALPHAOP, Lookup(orDefault("ALPHAOP", "SELECTARG1"), kOperation, D3DTOP_SELECTARG1));
  texture(D3DTSS_ALPHAARG1, Argument(orDefault("ALPHAARG1", "TEXTURE")));
  texture(D3DTSS_ALPHAARG2, Argument(orDefault("ALPHAARG2", "TEXTURE")));
  texture(D3DTSS_ALPHAARG0, Argument(orDefault("ALPHAARG0", "TEXTURE")));
  // These six are float states, passed as bits; each is recorded only when its element is given.
  const struct {
    const char* Name;
    D3DTEXTURESTAGESTATETYPE State;
  } bump[] = {{"BUMPENVMAT00", D3DTSS_BUMPENVMAT00}, {"BUMPENVMAT01", D3DTSS_BUMPENVMAT01},
              {"BUMPENVMAT10", D3DTSS_BUMPENVMAT10}, {"BUMPENVMAT11", D3DTSS_BUMPENVMAT11},
              {"BUMPENVLSCALE", D3DTSS_BUMPENVLSCALE}, {"BUMPENVLOFFSET", D3DTSS_BUMPENVLOFFSET}};
  for (const auto& b : bump)
    if (const char* t = given(b.Name)) texture(b.State, FloatBits(t));
  // The default is 0 for every stage, not the stage's own number: STAGE1 reads the first
  // coordinate set unless the file says 1.
  texture(D3DTSS_TEXCOORDINDEX, static_cast<DWORD>(ParseInt(orDefault("TEXCOORDINDEX", "0"))));
}

// Compiles the HLSL named by a "vertexshader" or "pixelshader" element into device code; null on failure.
ID3DXBuffer* CompileShaderElement(const tinyxml2::XMLElement* element) {
  // All three attributes are needed: the HLSL file, its entry function and the target profile,
  // such as "vs_2_0". If one is missing nothing is compiled, and the null result makes
  // CreateShader log the failure.
  const char* file = element->Attribute("file");
  const char* function = element->Attribute("function");
  const char* version = element->Attribute("version");
  if (!file || !function || !version) return nullptr;
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCompileShaderFromFileA(file, nullptr, nullptr, function, version, 0, &code, &errors, nullptr);
  // Handled before the result is checked, since the buffer can carry warnings from a compile that
  // succeeded.
  if (errors) {
    LogPrint("%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    errors->Release();
  }
  if (FAILED(hr)) {
    if (code) code->Release();
    return nullptr;
  }
  // The caller owns the buffer and has to release it.
  return code;
}

// Compiles a "vertexshader" or "pixelshader" element (element may be null: nothing asked for) and hands the
// code to create; a failure is logged with kind and the element's file.
template <typename Create>
void CreateShader(const tinyxml2::XMLElement* element, const char* kind, Create create) {
  if (!element) return;
  // A failure stops at the log and is not passed up. The shader member stays null, so the state
  // file still loads and draws through the fixed-function pipeline for that part. The test for
  // null code comes first, so create never runs without code.
  ID3DXBuffer* code = CompileShaderElement(element);
  if (!code || FAILED(create(static_cast<const DWORD*>(code->GetBufferPointer()))))
    LogPrint("ERR: Can't load %s from %s\n", kind, XmlGetAttr(element, "file", ""));
  // The device keeps its own copy of the code, so the buffer can go whether or not creation
  // succeeded.
  if (code) code->Release();
}

} // namespace

// Fails only when the file cannot be read as XML or has no "shader" element at the top. Problems
// further in, such as unknown words or HLSL that does not compile, still give a loaded shader.
bool CShader::LoadStateFile(const char* path) {
  XmlDocument doc;
  if (!path || !doc.Load(ResolveDataPath(path).c_str())) return false;
  const tinyxml2::XMLElement* shader = doc.FirstChildElement("shader");
  if (!shader) return false;
  Kind = 0;

  IDirect3DDevice9* device = g_Renderer.Device;
  // From here to EndStateBlock the device records states instead of setting them. There must be no
  // return in between, or the device would stay in recording mode.
  device->BeginStateBlock();
  RecordRenderStates(device, shader);
  bool anyStage = false;
  for (DWORD stage = 0; stage < 4; ++stage) {
    char name[16];
    std::snprintf(name, sizeof name, "STAGE%u", stage);
    // Stages may have gaps: with STAGE0 and STAGE2 only, nothing is recorded for stage 1, which
    // keeps the device's settings.
    if (const tinyxml2::XMLElement* element = shader->FirstChildElement(name)) {
      RecordStage(device, stage, element);
      anyStage = true;
    }
  }
  // A file without stages still gets a usable first one, showing the texture's colour with linear
  // filtering. The alpha operation is not recorded here, so it stays as the device has it.
  if (!anyStage) {
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  }
  device->EndStateBlock(&StateBlock);

  // Made after the recording has ended, as they are not part of the block; BeginPass sets them
  // right after applying it.
  CreateShader(shader->FirstChildElement("vertexshader"), "VertexShader",
               [&](const DWORD* code) { return device->CreateVertexShader(code, &VertexShader); });
  CreateShader(shader->FirstChildElement("pixelshader"), "PixelShader",
               [&](const DWORD* code) { return device->CreatePixelShader(code, &PixelShader); });
  return true;
}
