/*
 * Turns the state names and values written in Direct3D 9 effect passes into the numbers that the
 * device and its structures use. One table maps a state name to a kind, a number or structure
 * offset, a value type and an optional list of symbolic values. A caller first finds the state by
 * name, then resolves symbolic words against that state's own list or converts evaluated numbers
 * into a DWORD. Both lookups share a comparison that ignores case and underscores. The tables are
 * constant and nothing else is kept between calls, so the functions have no hidden state.
 */
#include "platform/d3dx9/effect_states.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>

#include "platform/d3d9/d3d9types.h"

namespace {

// The numbers are the D3DBLEND values. The null name that closes the list is what stops the scan
// in FindEffectEnum, so a new entry must go before it; this holds for the other lists too.
const EffectEnumName kBlend[] = {{"Zero", 1},        {"One", 2},          {"SrcColor", 3},       {"InvSrcColor", 4},
                                 {"SrcAlpha", 5},    {"InvSrcAlpha", 6},  {"DestAlpha", 7},      {"InvDestAlpha", 8},
                                 {"DestColor", 9},   {"InvDestColor", 10}, {"SrcAlphaSat", 11},  {"BothSrcAlpha", 12},
                                 {"BothInvSrcAlpha", 13}, {"BlendFactor", 14}, {"InvBlendFactor", 15}, {nullptr, 0}};
// Subtract and RevSubtract differ in operand order: 2 is source minus destination, 3 is
// destination minus source.
const EffectEnumName kBlendOp[] = {{"Add", 1}, {"Subtract", 2}, {"RevSubtract", 3}, {"Min", 4}, {"Max", 5}, {nullptr, 0}};
// Shared by the depth, alpha and stencil tests, including the counter-clockwise stencil function.
const EffectEnumName kCompare[] = {{"Never", 1},   {"Less", 2},     {"Equal", 3},        {"LessEqual", 4},
                                   {"Greater", 5}, {"NotEqual", 6}, {"GreaterEqual", 7}, {"Always", 8},
                                   {nullptr, 0}};
// Names are resolved per state because the same word has different numbers elsewhere: "None" is 1
// here but 0 for fog and filters.
const EffectEnumName kCull[] = {{"None", 1}, {"CW", 2}, {"CCW", 3}, {nullptr, 0}};
const EffectEnumName kFill[] = {{"Point", 1}, {"Wireframe", 2}, {"Solid", 3}, {nullptr, 0}};
const EffectEnumName kShade[] = {{"Flat", 1}, {"Gouraud", 2}, {"Phong", 3}, {nullptr, 0}};
// Only the w-buffer mode has a name in this list. Looking up "True" or "False" for ZENABLE
// therefore fails here.
const EffectEnumName kZBuffer[] = {{"UseW", 2}, {nullptr, 0}};
// "Zero" is 2 here and 1 in the blend list. IncrSat and DecrSat clamp at the ends of the stencil
// range, while Incr and Decr wrap around.
const EffectEnumName kStencilOp[] = {{"Keep", 1},    {"Zero", 2},   {"Replace", 3}, {"IncrSat", 4}, {"DecrSat", 5},
                                     {"Invert", 6},  {"Incr", 7},   {"Decr", 8},    {nullptr, 0}};
// Serves both the table and the vertex fog mode. "Linear" is 3 here but 2 for a texture filter.
const EffectEnumName kFog[] = {{"None", 0}, {"Exp", 1}, {"Exp2", 2}, {"Linear", 3}, {nullptr, 0}};
// These are bits, not consecutive numbers: Red and Green together are 1 | 2 = 3, and all four
// channels are 15. A lookup yields one bit, so combining several names is up to the caller.
const EffectEnumName kColorWrite[] = {{"Red", 1}, {"Green", 2}, {"Blue", 4}, {"Alpha", 8}, {nullptr, 0}};
const EffectEnumName kMaterialSource[] = {{"Material", 0}, {"Color1", 1}, {"Color2", 2}, {nullptr, 0}};
// The names begin with a digit, as in D3DVBF_1WEIGHTS, so they are not ordinary identifiers.
// 0Weights is 256 because 0 already means Disable.
const EffectEnumName kVertexBlend[] = {{"Disable", 0}, {"1Weights", 1}, {"2Weights", 2}, {"3Weights", 3},
                                       {"Tweening", 255}, {"0Weights", 256}, {nullptr, 0}};
// Bit flags with two spellings for the first three: U and Coord0 are both 1, V and Coord1 both 2,
// W and Coord2 both 4. Only the fourth coordinate, 8, has a single name.
const EffectEnumName kWrap[] = {{"U", 1}, {"V", 2}, {"W", 4}, {"Coord0", 1}, {"Coord1", 2}, {"Coord2", 4},
                                {"Coord3", 8}, {nullptr, 0}};
// Two names contain an underscore of their own. They still resolve with a D3DTOP_ prefix because
// the prefix is cut at the first underscore only.
const EffectEnumName kTextureOp[] = {
    {"Disable", 1},           {"SelectArg1", 2},          {"SelectArg2", 3},
    {"Modulate", 4},          {"Modulate2x", 5},          {"Modulate4x", 6},
    {"Add", 7},               {"AddSigned", 8},           {"AddSigned2x", 9},
    {"Subtract", 10},         {"AddSmooth", 11},          {"BlendDiffuseAlpha", 12},
    {"BlendTextureAlpha", 13}, {"BlendFactorAlpha", 14},  {"BlendTextureAlphaPM", 15},
    {"BlendCurrentAlpha", 16}, {"PreModulate", 17},       {"ModulateAlpha_AddColor", 18},
    {"ModulateColor_AddAlpha", 19}, {"ModulateInvAlpha_AddColor", 20}, {"ModulateInvColor_AddAlpha", 21},
    {"BumpEnvMap", 22},       {"BumpEnvMapLuminance", 23}, {"DotProduct3", 24},
    {"MultiplyAdd", 25},      {"Lerp", 26},               {nullptr, 0}};
// The low four bits, covered by SelectMask, choose the source; Complement and AlphaReplicate are
// modifier bits to be combined with it. For example, Texture with Complement is 2 | 0x10 = 0x12.
const EffectEnumName kTextureArg[] = {{"Diffuse", 0},   {"Current", 1},    {"Texture", 2},  {"TFactor", 3},
                                      {"Specular", 4},  {"Temp", 5},       {"Constant", 6}, {"Complement", 0x10},
                                      {"AlphaReplicate", 0x20}, {"SelectMask", 0xf}, {nullptr, 0}};
// Projected is a flag added to a count, not a further count: Count3 with Projected is 3 | 256 =
// 259.
const EffectEnumName kTransformFlags[] = {{"Disable", 0}, {"Count1", 1}, {"Count2", 2}, {"Count3", 3},
                                          {"Count4", 4},  {"Projected", 256}, {nullptr, 0}};
// The generation mode sits in the upper 16 bits, leaving the lower 16 for the coordinate set
// index. CameraSpacePosition with set 1 is 0x20001.
const EffectEnumName kTexCoordIndex[] = {{"PassThru", 0}, {"CameraSpaceNormal", 0x10000},
                                         {"CameraSpacePosition", 0x20000}, {"CameraSpaceReflectionVector", 0x30000},
                                         {"SphereMap", 0x40000}, {nullptr, 0}};
// The numbers follow D3DTEXTUREFILTERTYPE, which has a gap: 4 and 5 are unused, so PyramidalQuad
// is 6.
const EffectEnumName kFilter[] = {{"None", 0}, {"Point", 1}, {"Linear", 2}, {"Anisotropic", 3},
                                  {"PyramidalQuad", 6}, {"GaussianQuad", 7}, {nullptr, 0}};
const EffectEnumName kLightType[] = {{"Point", 1}, {"Spot", 2}, {"Directional", 3}, {nullptr, 0}};
const EffectEnumName kAddress[] = {{"Wrap", 1}, {"Mirror", 2}, {"Clamp", 3}, {"Border", 4}, {"MirrorOnce", 5},
                                   {nullptr, 0}};

using K = EffectStateKind;
using V = EffectValueKind;

// Builds the text name and the D3D constant from one token: RS(ZENABLE, ...) gives "ZENABLE" and
// D3DRS_ZENABLE. A misspelled state thus fails to compile instead of silently getting a wrong
// number.
#define RS(name, value, enums) {#name, K::Render, D3DRS_##name, value, enums}
#define TSS(name, value, enums) {#name, K::TextureStage, D3DTSS_##name, value, enums}
#define SAMP(name, value, enums) {#name, K::Sampler, D3DSAMP_##name, value, enums}
// Takes a quoted name, since these entries have no D3D constant to paste together. A lookup still
// finds them, so a caller can tell a known name of kind Ignored from an unknown one, which gives
// null.
#define IGNORED(name) {name, K::Ignored, 0, V::Integer, nullptr}

// The meaning of the third field depends on the kind. Render, texture stage and sampler entries
// hold the D3D state number, and transforms hold a D3DTS value. Light and material entries hold a
// byte offset into D3DLIGHT9 or D3DMATERIAL9, so an offset must never be used as a state number.
// The value type has to match how D3D reads the state: DEPTHBIAS is Float because its DWORD
// carries float bits, while ALPHAREF is a plain integer.
const EffectStateInfo kStates[] = {
    RS(ZENABLE, V::Integer, kZBuffer), RS(FILLMODE, V::Integer, kFill), RS(SHADEMODE, V::Integer, kShade),
    RS(ZWRITEENABLE, V::Integer, nullptr), RS(ALPHATESTENABLE, V::Integer, nullptr),
    RS(LASTPIXEL, V::Integer, nullptr), RS(SRCBLEND, V::Integer, kBlend), RS(DESTBLEND, V::Integer, kBlend),
    RS(CULLMODE, V::Integer, kCull), RS(ZFUNC, V::Integer, kCompare), RS(ALPHAREF, V::Integer, nullptr),
    RS(ALPHAFUNC, V::Integer, kCompare), RS(DITHERENABLE, V::Integer, nullptr),
    RS(ALPHABLENDENABLE, V::Integer, nullptr), RS(FOGENABLE, V::Integer, nullptr),
    RS(SPECULARENABLE, V::Integer, nullptr), RS(FOGCOLOR, V::Color, nullptr), RS(FOGTABLEMODE, V::Integer, kFog),
    RS(FOGSTART, V::Float, nullptr), RS(FOGEND, V::Float, nullptr), RS(FOGDENSITY, V::Float, nullptr),
    RS(RANGEFOGENABLE, V::Integer, nullptr), RS(STENCILENABLE, V::Integer, nullptr),
    RS(STENCILFAIL, V::Integer, kStencilOp), RS(STENCILZFAIL, V::Integer, kStencilOp),
    RS(STENCILPASS, V::Integer, kStencilOp), RS(STENCILFUNC, V::Integer, kCompare),
    RS(STENCILREF, V::Integer, nullptr), RS(STENCILMASK, V::Integer, nullptr),
    RS(STENCILWRITEMASK, V::Integer, nullptr), RS(TEXTUREFACTOR, V::Color, nullptr), RS(WRAP0, V::Integer, kWrap),
    RS(WRAP1, V::Integer, kWrap), RS(WRAP2, V::Integer, kWrap), RS(WRAP3, V::Integer, kWrap),
    RS(WRAP4, V::Integer, kWrap), RS(WRAP5, V::Integer, kWrap), RS(WRAP6, V::Integer, kWrap),
    RS(WRAP7, V::Integer, kWrap), RS(CLIPPING, V::Integer, nullptr), RS(LIGHTING, V::Integer, nullptr),
    RS(AMBIENT, V::Color, nullptr), RS(FOGVERTEXMODE, V::Integer, kFog), RS(COLORVERTEX, V::Integer, nullptr),
    RS(LOCALVIEWER, V::Integer, nullptr), RS(NORMALIZENORMALS, V::Integer, nullptr),
    RS(DIFFUSEMATERIALSOURCE, V::Integer, kMaterialSource), RS(SPECULARMATERIALSOURCE, V::Integer, kMaterialSource),
    RS(AMBIENTMATERIALSOURCE, V::Integer, kMaterialSource), RS(EMISSIVEMATERIALSOURCE, V::Integer, kMaterialSource),
    RS(VERTEXBLEND, V::Integer, kVertexBlend), RS(CLIPPLANEENABLE, V::Integer, nullptr),
    RS(POINTSIZE, V::Float, nullptr), RS(POINTSIZE_MIN, V::Float, nullptr),
    RS(POINTSPRITEENABLE, V::Integer, nullptr), RS(POINTSCALEENABLE, V::Integer, nullptr),
    RS(POINTSCALE_A, V::Float, nullptr), RS(POINTSCALE_B, V::Float, nullptr), RS(POINTSCALE_C, V::Float, nullptr),
    RS(MULTISAMPLEANTIALIAS, V::Integer, nullptr), RS(MULTISAMPLEMASK, V::Integer, nullptr),
    RS(PATCHEDGESTYLE, V::Integer, nullptr), RS(POINTSIZE_MAX, V::Float, nullptr),
    RS(INDEXEDVERTEXBLENDENABLE, V::Integer, nullptr), RS(COLORWRITEENABLE, V::Integer, kColorWrite),
    RS(TWEENFACTOR, V::Float, nullptr), RS(BLENDOP, V::Integer, kBlendOp), RS(POSITIONDEGREE, V::Integer, nullptr),
    RS(NORMALDEGREE, V::Integer, nullptr), RS(SCISSORTESTENABLE, V::Integer, nullptr),
    RS(SLOPESCALEDEPTHBIAS, V::Float, nullptr), RS(ANTIALIASEDLINEENABLE, V::Integer, nullptr),
    RS(MINTESSELLATIONLEVEL, V::Float, nullptr), RS(MAXTESSELLATIONLEVEL, V::Float, nullptr),
    RS(ADAPTIVETESS_X, V::Float, nullptr), RS(ADAPTIVETESS_Y, V::Float, nullptr),
    RS(ADAPTIVETESS_Z, V::Float, nullptr), RS(ADAPTIVETESS_W, V::Float, nullptr),
    RS(ENABLEADAPTIVETESSELLATION, V::Integer, nullptr), RS(TWOSIDEDSTENCILMODE, V::Integer, nullptr),
    RS(CCW_STENCILFAIL, V::Integer, kStencilOp), RS(CCW_STENCILZFAIL, V::Integer, kStencilOp),
    RS(CCW_STENCILPASS, V::Integer, kStencilOp), RS(CCW_STENCILFUNC, V::Integer, kCompare),
    RS(COLORWRITEENABLE1, V::Integer, kColorWrite), RS(COLORWRITEENABLE2, V::Integer, kColorWrite),
    RS(COLORWRITEENABLE3, V::Integer, kColorWrite), RS(BLENDFACTOR, V::Color, nullptr),
    RS(SRGBWRITEENABLE, V::Integer, nullptr), RS(DEPTHBIAS, V::Float, nullptr), RS(WRAP8, V::Integer, kWrap),
    RS(WRAP9, V::Integer, kWrap), RS(WRAP10, V::Integer, kWrap), RS(WRAP11, V::Integer, kWrap),
    RS(WRAP12, V::Integer, kWrap), RS(WRAP13, V::Integer, kWrap), RS(WRAP14, V::Integer, kWrap),
    RS(WRAP15, V::Integer, kWrap), RS(SEPARATEALPHABLENDENABLE, V::Integer, nullptr),
    RS(SRCBLENDALPHA, V::Integer, kBlend), RS(DESTBLENDALPHA, V::Integer, kBlend),
    RS(BLENDOPALPHA, V::Integer, kBlendOp),

    TSS(COLOROP, V::Integer, kTextureOp), TSS(COLORARG0, V::Integer, kTextureArg),
    TSS(COLORARG1, V::Integer, kTextureArg), TSS(COLORARG2, V::Integer, kTextureArg),
    TSS(ALPHAOP, V::Integer, kTextureOp), TSS(ALPHAARG0, V::Integer, kTextureArg),
    TSS(ALPHAARG1, V::Integer, kTextureArg), TSS(ALPHAARG2, V::Integer, kTextureArg),
    TSS(RESULTARG, V::Integer, kTextureArg), TSS(BUMPENVMAT00, V::Float, nullptr),
    TSS(BUMPENVMAT01, V::Float, nullptr), TSS(BUMPENVMAT10, V::Float, nullptr), TSS(BUMPENVMAT11, V::Float, nullptr),
    TSS(BUMPENVLSCALE, V::Float, nullptr), TSS(BUMPENVLOFFSET, V::Float, nullptr),
    TSS(TEXCOORDINDEX, V::Integer, kTexCoordIndex), TSS(TEXTURETRANSFORMFLAGS, V::Integer, kTransformFlags),
    TSS(CONSTANT, V::Color, nullptr),

    SAMP(ADDRESSU, V::Integer, kAddress), SAMP(ADDRESSV, V::Integer, kAddress), SAMP(ADDRESSW, V::Integer, kAddress),
    SAMP(BORDERCOLOR, V::Color, nullptr), SAMP(MAGFILTER, V::Integer, kFilter), SAMP(MINFILTER, V::Integer, kFilter),
    SAMP(MIPFILTER, V::Integer, kFilter), SAMP(MIPMAPLODBIAS, V::Float, nullptr),
    SAMP(MAXMIPLEVEL, V::Integer, nullptr), SAMP(MAXANISOTROPY, V::Integer, nullptr),
    SAMP(SRGBTEXTURE, V::Integer, nullptr),

    {"Texture", K::Texture, 0, V::Integer, nullptr},
    {"Sampler", K::SamplerObject, 0, V::Integer, nullptr},
    {"VertexShader", K::VertexShader, 0, V::Integer, nullptr},
    {"PixelShader", K::PixelShader, 0, V::Integer, nullptr},

    {"LightEnable", K::LightEnable, 0, V::Integer, nullptr},
    {"LightType", K::Light, offsetof(D3DLIGHT9, Type), V::Integer, kLightType},
    {"LightDiffuse", K::Light, offsetof(D3DLIGHT9, Diffuse), V::Vector4, nullptr},
    {"LightSpecular", K::Light, offsetof(D3DLIGHT9, Specular), V::Vector4, nullptr},
    {"LightAmbient", K::Light, offsetof(D3DLIGHT9, Ambient), V::Vector4, nullptr},
    {"LightPosition", K::Light, offsetof(D3DLIGHT9, Position), V::Vector3, nullptr},
    {"LightDirection", K::Light, offsetof(D3DLIGHT9, Direction), V::Vector3, nullptr},
    {"LightRange", K::Light, offsetof(D3DLIGHT9, Range), V::Float, nullptr},
    {"LightFalloff", K::Light, offsetof(D3DLIGHT9, Falloff), V::Float, nullptr},
    {"LightAttenuation0", K::Light, offsetof(D3DLIGHT9, Attenuation0), V::Float, nullptr},
    {"LightAttenuation1", K::Light, offsetof(D3DLIGHT9, Attenuation1), V::Float, nullptr},
    {"LightAttenuation2", K::Light, offsetof(D3DLIGHT9, Attenuation2), V::Float, nullptr},
    {"LightTheta", K::Light, offsetof(D3DLIGHT9, Theta), V::Float, nullptr},
    {"LightPhi", K::Light, offsetof(D3DLIGHT9, Phi), V::Float, nullptr},
    {"MaterialDiffuse", K::Material, offsetof(D3DMATERIAL9, Diffuse), V::Vector4, nullptr},
    {"MaterialAmbient", K::Material, offsetof(D3DMATERIAL9, Ambient), V::Vector4, nullptr},
    {"MaterialSpecular", K::Material, offsetof(D3DMATERIAL9, Specular), V::Vector4, nullptr},
    {"MaterialEmissive", K::Material, offsetof(D3DMATERIAL9, Emissive), V::Vector4, nullptr},
    {"MaterialPower", K::Material, offsetof(D3DMATERIAL9, Power), V::Float, nullptr},
    {"WorldTransform", K::Transform, D3DTS_WORLD, V::Matrix, nullptr},
    {"ViewTransform", K::Transform, D3DTS_VIEW, V::Matrix, nullptr},
    {"ProjectionTransform", K::Transform, D3DTS_PROJECTION, V::Matrix, nullptr},
    {"TextureTransform", K::Transform, D3DTS_TEXTURE0, V::Matrix, nullptr},
    IGNORED("VertexShaderConstant"), IGNORED("VertexShaderConstantF"), IGNORED("VertexShaderConstantB"),
    IGNORED("VertexShaderConstantI"), IGNORED("VertexShaderConstant1"), IGNORED("VertexShaderConstant2"),
    IGNORED("VertexShaderConstant3"), IGNORED("VertexShaderConstant4"), IGNORED("PixelShaderConstant"),
    IGNORED("PixelShaderConstantF"), IGNORED("PixelShaderConstantB"), IGNORED("PixelShaderConstantI"),
    IGNORED("PixelShaderConstant1"), IGNORED("PixelShaderConstant2"), IGNORED("PixelShaderConstant3"),
    IGNORED("PixelShaderConstant4"), IGNORED("Clipplane"), IGNORED("FVF")};

#undef RS
#undef TSS
#undef SAMP
#undef IGNORED

// Compares ignoring case and underscores, so that "PointSize_Min" and "POINTSIZE_MIN", "ModulateAlpha_AddColor"
// and "MODULATEALPHA_ADDCOLOR" all match.
bool SameName(const std::string& a, const char* b) {
  // The two indexes move separately because underscores may stand in different places or on one
  // side only.
  size_t i = 0, j = 0, n = std::strlen(b);
  // Runs until both names are used up, not just one, so that trailing underscores are skipped too
  // and leftover characters are noticed.
  while (i < a.size() || j < n) {
    if (i < a.size() && a[i] == '_') {
      ++i;
      continue;
    }
    if (j < n && b[j] == '_') {
      ++j;
      continue;
    }
    // One name has ended while the other still has a real character. This keeps "WRAP1" from
    // matching "WRAP10".
    if (i >= a.size() || j >= n) return false;
    // The casts matter because tolower is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[j]))) return false;
    ++i;
    ++j;
  }
  return true;
}

} // namespace

// Scans the table in order and returns the first match, or null for an unknown name. The pointer
// refers to the constant table, so it stays valid for the whole run and must not be freed. The
// whole name has to match: an index such as "[0]" is not stripped here.
const EffectStateInfo* FindEffectState(const std::string& name) {
  for (const EffectStateInfo& s : kStates)
    if (SameName(name, s.Name)) return &s;
  return nullptr;
}

// Looks the name up only in the list attached to this state, so the same word can give different
// numbers for different states. On failure it returns false and leaves value untouched. A state
// without a list fails at once, which also keeps the loop below from following a null pointer.
bool FindEffectEnum(const EffectStateInfo& state, const std::string& name, DWORD& value) {
  if (!state.Enums) return false;
  // "D3DBLEND_SRCALPHA" is "SrcAlpha" with its prefix.
  std::string bare = name;
  // The prefix is removed only when the name begins with an upper-case "D3D" and contains an
  // underscore. Cutting at the first one keeps later ones: "D3DTOP_MODULATEALPHA_ADDCOLOR" becomes
  // "MODULATEALPHA_ADDCOLOR". Names without the prefix, such as "ModulateAlpha_AddColor", stay
  // whole.
  if (bare.size() > 4 && (bare.compare(0, 3, "D3D") == 0) && bare.find('_') != std::string::npos)
    bare = bare.substr(bare.find('_') + 1);
  // The list carries no length; the entry with the null name ends it.
  for (const EffectEnumName* e = state.Enums; e->Name; ++e)
    if (SameName(bare, e->Name)) {
      value = e->Value;
      return true;
    }
  return false;
}

// Packs evaluated numbers into the single DWORD that a D3D9 state call takes, according to the
// state's value type. The values array must hold at least count elements; with a count of 0 it is
// not read and the result is 0.
DWORD EffectStateValue(const EffectStateInfo& state, const double* values, size_t count) {
  if (count == 0) return 0;
  // D3D9 passes float states as their raw bits inside a DWORD, so 1.0 must become 0x3F800000, not
  // the integer 1. The value is narrowed to float first, and memcpy copies the bits without
  // breaking aliasing rules. Only the first value counts.
  if (state.Value == EffectValueKind::Float) {
    float f = static_cast<float>(values[0]);
    DWORD bits;
    std::memcpy(&bits, &f, 4);
    return bits;
  }
  // A color given as one or two numbers skips this branch and is treated as an integer, so an
  // already packed value such as 0xFF00FF00 passes through unchanged.
  if (state.Value == EffectValueKind::Color && count >= 3) {
    // Clamps to 0..1 before scaling, so no channel can overflow into its neighbour, and adds 0.5
    // to round to nearest: 0.5 gives 128. With this argument order a NaN ends up as 0.
    auto byte = [](double v) { return static_cast<DWORD>(std::min(1.0, std::max(0.0, v)) * 255.0 + 0.5); };
    // Three components mean an opaque color. Input order is red, green, blue, alpha, but the
    // result is packed as ARGB: (1, 0.5, 0) gives 0xFFFF8000.
    DWORD a = count >= 4 ? byte(values[3]) : 255;
    return (a << 24) | (byte(values[0]) << 16) | (byte(values[1]) << 8) | byte(values[2]);
  }
  // Drops the fraction, so 2.9 gives 2. Going through long long makes negative input well defined:
  // -1 becomes 0xFFFFFFFF, whereas converting a negative double straight to an unsigned type is
  // undefined. Vector and matrix states would also arrive here and yield just their first
  // component, so their full data cannot be taken from this result.
  return static_cast<DWORD>(static_cast<long long>(values[0]));
}
