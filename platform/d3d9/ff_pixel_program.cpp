/*
 * Turns the fixed-function pixel state into a small key and the key into a GLSL fragment shader.
 * MakeFFPixelKey reduces the device state to what affects the program, and the key's equality and
 * hash work on its raw bytes, so that reduction decides which draws share a program.
 * GenerateFFPixelShader sees only the key; it declares the inputs that FFPixelInputs reports and
 * writes the stages in order. In the generated code the variables `current` and `temp` carry
 * results from stage to stage, then specular, fog and the alpha test are applied to `current`. A
 * stage with a zero ColorOp ends the cascade.
 */
#include "platform/d3d9/ff_pixel_program.h"

#include "platform/d3d9/byte_hash.h"
#include "platform/d3d9/fixed_constants.h"

// A byte comparison works because all members are BYTEs, which leaves no padding. A wider member
// could add padding with undefined content and make equal keys differ, here and in the hash.
bool FFPixelKey::operator==(const FFPixelKey& o) const { return SameBytes(*this, o); }

size_t FFPixelKeyHash::operator()(const FFPixelKey& key) const { return Fnv1a(&key, sizeof key); }

namespace {

bool UsesArg0(BYTE op) { return op == D3DTOP_MULTIPLYADD || op == D3DTOP_LERP; }
// These three tests must agree with OpExpression: an argument reported as unused is zeroed in the
// key, so an op that did read it would get the wrong input.
bool UsesArg1(BYTE op) { return op != D3DTOP_SELECTARG2 && op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE; }
bool UsesArg2(BYTE op) {
  return op != D3DTOP_SELECTARG1 && op != D3DTOP_PREMODULATE && op != D3DTOP_BUMPENVMAP &&
         op != D3DTOP_BUMPENVMAPLUMINANCE;
}
bool IsBump(BYTE op) { return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE; }
bool ReadsTextureAlpha(BYTE op) { return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM; }

bool IsTexture(BYTE arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; }

// Counts an argument only if the op reads it. SELECTARG2 with TEXTURE as its first argument does
// not read the texture. Some ops read it without naming it, through its alpha or as a bump map.
bool OpReadsTexture(BYTE op, BYTE arg0, BYTE arg1, BYTE arg2) {
  return ReadsTextureAlpha(op) || IsBump(op) || (UsesArg0(op) && IsTexture(arg0)) ||
         (UsesArg1(op) && IsTexture(arg1)) || (UsesArg2(op) && IsTexture(arg2));
}

BYTE ClampArg(DWORD arg) {
  DWORD select = arg & D3DTA_SELECTMASK;
  // Selectors beyond CONSTANT fall back to CURRENT, and bits other than the two modifiers are
  // dropped. For example 0x17 (selector 7 with COMPLEMENT) becomes 0x11, the complement of
  // CURRENT.
  if (select > D3DTA_CONSTANT) select = D3DTA_CURRENT;
  return static_cast<BYTE>(select | (arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)));
}

// Keeps the arguments an op reads and zeroes the rest.
void KeepUsedArgs(BYTE op, BYTE& arg0, BYTE& arg1, BYTE& arg2) {
  // Zero is also D3DTA_DIFFUSE, so the shader still assigns d3d_COLOR0 to an unused argument, but
  // the op's expression does not read it.
  if (!UsesArg0(op)) arg0 = 0;
  if (!UsesArg1(op)) arg1 = 0;
  if (!UsesArg2(op)) arg2 = 0;
}

} // namespace

FFPixelKey MakeFFPixelKey(const DeviceState& state, bool drawingPoints) {
  FFPixelKey key;
  const DWORD* rs = state.RenderStates;
  bool previousSamplesNext = false; // PREMODULATE or BUMPENVMAP in the stage before
  for (int i = 0; i < kMaxTextureStages; ++i) {
    const DWORD* ss = state.StageStates[i];
    DWORD colorOp = ss[D3DTSS_COLOROP];
    // The first disabled or out-of-range colour op ends the cascade. Later stages stay zeroed
    // whatever their state says, so leftovers there do not create new programs.
    if (colorOp == D3DTOP_DISABLE || colorOp < D3DTOP_DISABLE || colorOp > D3DTOP_LERP) break;
    FFStageKey& stage = key.Stages[i];
    const TextureStorage* texture = state.Textures[i].Get();
    // A texture that cannot be sampled is treated from here on as if none were bound.
    if (texture && !texture->Sampleable()) texture = nullptr;
    stage.ColorOp = static_cast<BYTE>(colorOp);
    stage.ColorArg0 = ClampArg(ss[D3DTSS_COLORARG0]);
    stage.ColorArg1 = ClampArg(ss[D3DTSS_COLORARG1]);
    stage.ColorArg2 = ClampArg(ss[D3DTSS_COLORARG2]);
    DWORD alphaOp = ss[D3DTSS_ALPHAOP];
    // Colour-only ops, and DISABLE while the colour op runs, leave alpha as CURRENT's.
    if (alphaOp <= D3DTOP_DISABLE || alphaOp > D3DTOP_LERP || alphaOp == D3DTOP_DOTPRODUCT3 ||
        (alphaOp >= D3DTOP_MODULATEALPHA_ADDCOLOR && alphaOp <= D3DTOP_BUMPENVMAPLUMINANCE)) {
      stage.AlphaOp = D3DTOP_SELECTARG1;
      stage.AlphaArg1 = D3DTA_CURRENT;
    } else {
      stage.AlphaOp = static_cast<BYTE>(alphaOp);
      stage.AlphaArg0 = ClampArg(ss[D3DTSS_ALPHAARG0]);
      stage.AlphaArg1 = ClampArg(ss[D3DTSS_ALPHAARG1]);
      stage.AlphaArg2 = ClampArg(ss[D3DTSS_ALPHAARG2]);
    }
    if (!texture) {
      // This must come before KeepUsedArgs. MODULATE(TEXTURE, CURRENT) without a texture becomes
      // SELECTARG1(CURRENT), and the second argument left over is zeroed afterwards.
      if (OpReadsTexture(stage.ColorOp, stage.ColorArg0, stage.ColorArg1, stage.ColorArg2)) {
        stage.ColorOp = D3DTOP_SELECTARG1;
        stage.ColorArg1 = D3DTA_CURRENT;
      }
      if (OpReadsTexture(stage.AlphaOp, stage.AlphaArg0, stage.AlphaArg1, stage.AlphaArg2)) {
        stage.AlphaOp = D3DTOP_SELECTARG1;
        stage.AlphaArg1 = D3DTA_CURRENT;
      }
    }
    // DOTPRODUCT3 as colour op writes its result to alpha too.
    if (stage.ColorOp == D3DTOP_DOTPRODUCT3) stage.AlphaOp = stage.AlphaArg0 = stage.AlphaArg1 = stage.AlphaArg2 = 0;
    KeepUsedArgs(stage.ColorOp, stage.ColorArg0, stage.ColorArg1, stage.ColorArg2);
    KeepUsedArgs(stage.AlphaOp, stage.AlphaArg0, stage.AlphaArg1, stage.AlphaArg2);
    stage.ResultTemp = ss[D3DTSS_RESULTARG] == D3DTA_TEMP ? 1 : 0;
    // A bump stage only perturbs the next stage's lookup: it writes neither colour nor alpha to any register.
    if (IsBump(stage.ColorOp)) {
      stage.ColorArg0 = stage.ColorArg1 = stage.ColorArg2 = 0;
      stage.AlphaOp = stage.AlphaArg0 = stage.AlphaArg1 = stage.AlphaArg2 = stage.ResultTemp = 0;
    }
    // A stage can need its texture without naming it: after PREMODULATE its texel multiplies
    // `current`, and after a bump stage its lookup is the one perturbed.
    bool sampled = OpReadsTexture(stage.ColorOp, stage.ColorArg0, stage.ColorArg1, stage.ColorArg2) ||
                   OpReadsTexture(stage.AlphaOp, stage.AlphaArg0, stage.AlphaArg1, stage.AlphaArg2) ||
                   previousSamplesNext;
    if (texture && sampled) stage.Texture = texture->IsCube() ? 2 : 1;
    // The coordinate's w divides: a vertex shader writes it, the fixed-function vertex stage puts the divisor
    // there (the last counted component, or with no count the coordinate's own last one).
    stage.Projected = stage.Texture && (ss[D3DTSS_TEXTURETRANSFORMFLAGS] & D3DTTFF_PROJECTED) ? 1 : 0;
    // Uses the normalised op, not the raw state. A bump or PREMODULATE stage that lost its texture
    // has become SELECTARG1 above and asks nothing of the next stage.
    previousSamplesNext = stage.ColorOp == D3DTOP_PREMODULATE || IsBump(stage.ColorOp);
  }
  key.AlphaFunc = ActiveAlphaFunc(rs);
  if (rs[D3DRS_FOGENABLE]) {
    switch (rs[D3DRS_FOGTABLEMODE]) {
      case D3DFOG_EXP:
        key.Fog = kFogTableExp;
        break;
      case D3DFOG_EXP2:
        key.Fog = kFogTableExp2;
        break;
      case D3DFOG_LINEAR:
        key.Fog = kFogTableLinear;
        break;
      // Without a table mode the fog factor comes from the vertex stage. With fog disabled the key
      // keeps kFogNone.
      default:
        key.Fog = kFogFactor;
        break;
    }
  }
  key.Specular = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
  // The render state alone is not enough: with sprites enabled, triangles still use their own
  // texture coordinates and so need a different program.
  key.PointSprite = rs[D3DRS_POINTSPRITEENABLE] && drawingPoints ? 1 : 0;
  key.Flat = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? 1 : 0;
  return key;
}

namespace {

std::string Arg(BYTE arg, int stage) {
  std::string value;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
      value = "d3d_COLOR0";
      break;
    case D3DTA_TEXTURE:
      value = "t" + std::to_string(stage);
      break;
    case D3DTA_TFACTOR:
      value = "d3d_TextureFactor";
      break;
    case D3DTA_SPECULAR:
      value = "d3d_COLOR1";
      break;
    case D3DTA_TEMP:
      value = "temp";
      break;
    case D3DTA_CONSTANT:
      value = "d3d_StageConstant[" + std::to_string(stage) + "]";
      break;
    default:
      value = "current";
      break;
  }
  // The complement is applied before the alpha replicate. TEXTURE with both modifiers in stage 2
  // gives (vec4(1.0) - t2).aaaa, one minus the texel's alpha in all components.
  if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
  if (arg & D3DTA_ALPHAREPLICATE) value = value + ".aaaa";
  return value;
}

// The op's result from arguments a0, a1, a2 (vec4), on the components `c` (".rgb" or ".a").
std::string OpExpression(BYTE op, int stage, const std::string& c) {
  std::string a0 = "a0" + c, a1 = "a1" + c, a2 = "a2" + c, t = "t" + std::to_string(stage);
  switch (op) {
    case D3DTOP_SELECTARG2:
      return a2;
    case D3DTOP_MODULATE:
      return a1 + " * " + a2;
    case D3DTOP_MODULATE2X:
      return "2.0 * " + a1 + " * " + a2;
    case D3DTOP_MODULATE4X:
      return "4.0 * " + a1 + " * " + a2;
    case D3DTOP_ADD:
      return a1 + " + " + a2;
    case D3DTOP_ADDSIGNED:
      return a1 + " + " + a2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X:
      return "2.0 * (" + a1 + " + " + a2 + " - 0.5)";
    case D3DTOP_SUBTRACT:
      return a1 + " - " + a2;
    case D3DTOP_ADDSMOOTH:
      return a1 + " + " + a2 + " - " + a1 + " * " + a2;
    case D3DTOP_BLENDDIFFUSEALPHA:
      // mix returns its first operand at weight 0, so a2 comes first: an alpha of 1 gives all a1,
      // an alpha of 0 all a2. The other blend ops built on mix follow the same order.
      return "mix(" + a2 + ", " + a1 + ", d3d_COLOR0.a)";
    case D3DTOP_BLENDTEXTUREALPHA:
      return "mix(" + a2 + ", " + a1 + ", " + t + ".a)";
    case D3DTOP_BLENDFACTORALPHA:
      return "mix(" + a2 + ", " + a1 + ", d3d_TextureFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM:
      return a1 + " + " + a2 + " * (1.0 - " + t + ".a)";
    case D3DTOP_BLENDCURRENTALPHA:
      return "mix(" + a2 + ", " + a1 + ", current.a)";
    // This op and the three after it name their components outright instead of using `c`, because
    // MakeFFPixelKey replaces them when they appear as alpha ops.
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
      return "a1.rgb + a1.a * a2.rgb";
    case D3DTOP_MODULATECOLOR_ADDALPHA:
      return "a1.rgb * a2.rgb + a1.a";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
      return "a1.rgb + (1.0 - a1.a) * a2.rgb";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
      return "(vec3(1.0) - a1.rgb) * a2.rgb + a1.a";
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE:
      return "current" + c;
    // Arguments are expanded from 0..1 to signed values, and the factor 4 makes up for halving
    // both. Two vectors (1.0, 0.5, 0.5) give 4 * 0.25 = 1.
    case D3DTOP_DOTPRODUCT3:
      return c == ".a" ? "4.0 * dot(a1.rgb - vec3(0.5), a2.rgb - vec3(0.5))"
                       : "vec3(4.0 * dot(a1.rgb - vec3(0.5), a2.rgb - vec3(0.5)))";
    case D3DTOP_MULTIPLYADD:
      return a0 + " + " + a1 + " * " + a2;
    case D3DTOP_LERP:
      // a0 is the weight of a1: with a0 = 0.25, a1 = 1 and a2 = 0 the result is 0.25.
      return a0 + " * " + a1 + " + (1.0 - " + a0 + ") * " + a2;
    default: // SELECTARG1, PREMODULATE
      return a1;
  }
}

// Colour and alpha ops share the variables a0 to a2, so each op's arguments must be written just
// before its expression.
void EmitArgs(std::string& out, BYTE arg0, BYTE arg1, BYTE arg2, int stage) {
  out += "    a0 = " + Arg(arg0, stage) + ";\n";
  out += "    a1 = " + Arg(arg1, stage) + ";\n";
  out += "    a2 = " + Arg(arg2, stage) + ";\n";
}

} // namespace

// Both colours are inputs whatever the stages use, since `current` starts from d3d_COLOR0. With
// point sprites the coordinates come from gl_PointCoord, so no texture coordinate is declared.
VaryingSignature FFPixelInputs(const FFPixelKey& key) {
  VaryingSignature inputs;
  inputs.Components[kSlotColor0] = 4;
  inputs.Components[kSlotColor1] = 4;
  for (int i = 0; i < kMaxTextureStages; ++i) {
    if (key.Stages[i].Texture && !key.PointSprite) inputs.Components[kSlotTexCoord0 + i] = 4;
  }
  if (key.Fog != kFogNone) inputs.Components[kSlotFog] = 1;
  return inputs;
}

std::string GenerateFFPixelShader(const FFPixelKey& key) {
  std::string out = "#version 330 core\n";
  out += kFixedBlockGlsl;
  // Outside the shared block: draws change it often, and a uniform only this stage reads leaves the vertex stage's
  // constants bound as they are.
  out += "uniform vec4 d3d_TextureFactor;\n";
  VaryingSignature inputs = FFPixelInputs(key);
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (inputs.Components[slot]) {
      // Flat shading covers the slots up to kSlotColor1. Any slot placed before it in the order
      // would lose its interpolation too.
      bool flat = key.Flat && slot <= kSlotColor1;
      out += std::string(flat ? "flat in " : "in ") + GlslVectorType(inputs.Components[slot]) + " " +
             SlotName(slot) + ";\n";
    }
  }
  for (int i = 0; i < kMaxTextureStages; ++i) {
    if (!key.Stages[i].Texture) continue;
    out += std::string("uniform ") + (key.Stages[i].Texture == 2 ? "samplerCube" : "sampler2D") + " d3d_Sampler" +
           std::to_string(i) + ";\n";
  }
  out += "layout(location = 0) out vec4 d3d_Target0;\n";
  out += "void main() {\n";
  out += "  vec4 current = d3d_COLOR0;\n  vec4 temp = vec4(0.0);\n  vec4 a0, a1, a2;\n  vec3 color;\n  float alpha;\n";
  for (int i = 0; i < kMaxTextureStages; ++i) {
    const FFStageKey& stage = key.Stages[i];
    if (!stage.ColorOp) break;
    std::string n = std::to_string(i);
    if (stage.Texture) {
      std::string coord = key.PointSprite ? "vec4(gl_PointCoord, 0.0, 1.0)" : "d3d_TEXCOORD" + n;
      // Makes the divide explicit, and before any bump offset is added: (2, 4, 1, 2) becomes (1,
      // 2, 0.5, 1).
      if (stage.Projected && !key.PointSprite) coord = "vec4(" + coord + ".xyz / " + coord + ".w, 1.0)";
      const FFStageKey* previous = i > 0 ? &key.Stages[i - 1] : nullptr;
      if (previous && IsBump(previous->ColorOp)) {
        // Perturbed by the previous stage's (du, dv) through its bump matrix.
        std::string m = "d3d_BumpEnvMat[" + std::to_string(i - 1) + "]";
        std::string duv = "t" + std::to_string(i - 1) + ".xy";
        // With the matrix in a vec4, u gains du * x + dv * z and v gains du * y + dv * w. For (du,
        // dv) = (0.5, 0.25) and (0.1, 0, 0, 0.2) both move by 0.05.
        coord = "vec4(" + coord + ".xy + vec2(dot(" + duv + ", " + m + ".xz), dot(" + duv + ", " + m + ".yw)), " +
                coord + ".zw)";
      }
      // The texel variables are declared at the level of main, without a block per stage, so that
      // the next stage can read t of this one for bump mapping.
      out += "    vec4 t" + n + " = texture(d3d_Sampler" + n + ", " + coord +
             (stage.Texture == 2 ? ".xyz);\n" : ".xy);\n");
      if (previous && previous->ColorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
        std::string lum = "d3d_BumpEnvLum[" + std::to_string(i - 1) + "]";
        out += "    t" + n + " *= clamp(t" + std::to_string(i - 1) + ".z * " + lum + ".x + " + lum +
               ".y, 0.0, 1.0);\n";
      }
      // Comes before this stage's arguments are built, so that they see the multiplied value of
      // `current`.
      if (previous && previous->ColorOp == D3DTOP_PREMODULATE) out += "    current *= t" + n + ";\n";
    }
    // A bump stage contributes only its texel, emitted above, and `current` passes through
    // unchanged.
    if (IsBump(stage.ColorOp)) continue;
    EmitArgs(out, stage.ColorArg0, stage.ColorArg1, stage.ColorArg2, i);
    out += "    color = " + OpExpression(stage.ColorOp, i, ".rgb") + ";\n";
    if (stage.ColorOp == D3DTOP_DOTPRODUCT3) {
      out += "    alpha = color.r;\n";
    } else {
      EmitArgs(out, stage.AlphaArg0, stage.AlphaArg1, stage.AlphaArg2, i);
      out += "    alpha = " + OpExpression(stage.AlphaOp, i, ".a") + ";\n";
    }
    // The register is written only after colour and alpha are both computed, so the alpha op still
    // reads the previous stage's `current`. Clamping happens here, not inside the ops: MODULATE4X
    // of 0.5 and 0.75 gives 1.5 and is stored as 1.
    out += std::string("    ") + (stage.ResultTemp ? "temp" : "current") +
           " = clamp(vec4(color, alpha), 0.0, 1.0);\n";
  }
  if (key.Specular) out += "  current.rgb = clamp(current.rgb + d3d_COLOR1.rgb, 0.0, 1.0);\n";
  switch (key.Fog) {
    case kFogFactor:
      out += "  float fog = clamp(d3d_FOG0, 0.0, 1.0);\n";
      break;
    case kFogTableExp:
    case kFogTableExp2:
    case kFogTableLinear:
      // Maps the key back to D3DFOGMODE by offset, so both enums must keep the order EXP, EXP2,
      // LINEAR: kFogTableLinear is 2 past kFogTableExp and gives 1 + 2 = 3, D3DFOG_LINEAR.
      out += "  float fog = " + FogFormula(static_cast<D3DFOGMODE>(D3DFOG_EXP + (key.Fog - kFogTableExp)), "d3d_FOG0", true) +
             ";\n";
      break;
    default:
      break;
  }
  // A factor of 1 keeps the colour and 0 gives pure fog colour. Alpha is left out, so fog does not
  // affect the alpha test that follows.
  if (key.Fog != kFogNone) out += "  current.rgb = mix(d3d_FogColor.rgb, current.rgb, fog);\n";
  out += AlphaTestGlsl(key.AlphaFunc, "current.a");
  out += "  d3d_Target0 = current;\n}\n";
  return out;
}
