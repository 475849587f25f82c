#include "platform/d3d9/ff_vertex_program.h"

#include "platform/d3d9/byte_hash.h"
#include "platform/d3d9/fixed_constants.h"

// Compares raw memory, just as the hash below reads it. A member that brings padding or stays
// uninitialised would make equal keys differ.
bool FFVertexKey::operator==(const FFVertexKey& o) const { return SameBytes(*this, o); }

size_t FFVertexKeyHash::operator()(const FFVertexKey& key) const { return Fnv1a(&key, sizeof key); }

namespace {

BYTE MaterialSource(DWORD source, const VertexLayout& layout) {
  // A source naming a colour the vertices lack falls back to the material.
  if (source == D3DMCS_COLOR1 && layout.HasColor[0]) return kFromColor0;
  if (source == D3DMCS_COLOR2 && layout.HasColor[1]) return kFromColor1;
  return kFromMaterial;
}

// The shift moves the generation mode from the high word into a byte: normal 1, position 2,
// reflection 3. StageCoordinate uses these values as array indices.
constexpr BYTE kTexGenNormal = D3DTSS_TCI_CAMERASPACENORMAL >> 16;
constexpr BYTE kTexGenReflection = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16;

bool GeneratesFromNormal(BYTE texGen) { return texGen == kTexGenNormal || texGen == kTexGenReflection; }

bool SamplesCube(const DeviceState& state, int stage) {
  const TextureStorage* texture = state.Textures[stage].Get();
  return texture && texture->IsCube();
}

} // namespace

FFVertexKey MakeFFVertexKey(const DeviceState& state, const VertexLayout& layout, const VaryingSignature& outputs,
                            bool flatColors) {
  FFVertexKey key; // all bytes, no padding: hashed and compared as memory
  key.Layout = layout;
  key.FlatColors = flatColors ? 1 : 0;
  key.Outputs = outputs;
  const DWORD* rs = state.RenderStates;
  bool cameraSpace = !layout.PositionT; // pre-transformed vertices are neither lit nor have camera-space values
  bool normalUsed = false, viewerUsed = false;
  for (int i = 0; i < kMaxTextureStages; ++i) {
    if (!outputs.Components[kSlotTexCoord0 + i]) continue;
    const DWORD* ss = state.StageStates[i];
    key.StageTexCoord[i] = static_cast<BYTE>(ss[D3DTSS_TEXCOORDINDEX] & 7);
    DWORD texGen = ss[D3DTSS_TEXCOORDINDEX] >> 16;
    if (cameraSpace && texGen <= kTexGenReflection) key.StageTexGen[i] = static_cast<BYTE>(texGen);
    normalUsed |= GeneratesFromNormal(key.StageTexGen[i]);
    viewerUsed |= key.StageTexGen[i] == kTexGenReflection;
    // The texture matrix leaves pre-transformed vertices alone, and one coordinate is not transformed.
    DWORD flags = ss[D3DTSS_TEXTURETRANSFORMFLAGS];
    DWORD count = flags & 0xFF;
    bool projected = (flags & D3DTTFF_PROJECTED) != 0;
    bool counted = count >= D3DTTFF_COUNT2 && count <= D3DTTFF_COUNT4;
    if (cameraSpace && counted) {
      key.StageTexTransform[i] = static_cast<BYTE>(count | (projected ? kTexTransformProjected : 0));
    } else if (projected && !counted && !state.PixelShaderObject && !SamplesCube(state, i)) {
      // No matrix (no count, COUNT1 or a count out of range): the fixed-function pixel stage divides by the
      // coordinate's own last component. A cube map's direction stays as it is.
      key.StageTexTransform[i] = kTexTransformProjected;
    }
  }
  if (rs[D3DRS_LIGHTING] && cameraSpace) {
    key.Lighting = 1;
    const D3DLIGHT9* lights[kMaxActiveLights];
    int count = EnabledLights(state, lights);
    for (int i = 0; i < count; ++i) key.LightTypes[i] = static_cast<BYTE>(lights[i]->Type);
    const D3DRENDERSTATETYPE sources[4] = {D3DRS_DIFFUSEMATERIALSOURCE, D3DRS_AMBIENTMATERIALSOURCE,
                                           D3DRS_SPECULARMATERIALSOURCE, D3DRS_EMISSIVEMATERIALSOURCE};
    for (int c = 0; c < 4; ++c) {
      key.MaterialSources[c] = rs[D3DRS_COLORVERTEX] ? MaterialSource(rs[sources[c]], layout) : BYTE{kFromMaterial};
    }
    key.Specular = rs[D3DRS_SPECULARENABLE] ? 1 : 0;
    normalUsed = true;
    viewerUsed |= key.Specular != 0;
  }
  key.NormalizeNormals = rs[D3DRS_NORMALIZENORMALS] && normalUsed && layout.HasNormal ? 1 : 0;
  key.LocalViewer = rs[D3DRS_LOCALVIEWER] && viewerUsed ? 1 : 0;
  key.PointScale = rs[D3DRS_POINTSCALEENABLE] && cameraSpace ? 1 : 0;
  if (outputs.Components[kSlotFog]) {
    if (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE) {
      const D3DMATRIX& projection = state.Transforms[D3DTS_PROJECTION];
      bool perspective = projection._34 != 0.0f || projection._44 != 1.0f;
      // Pre-transformed vertices under a perspective projection take their fog depth from 1/RHW, the w the
      // position fix-up rebuilds.
      key.Fog = perspective ? kVertexFogTableW : kVertexFogTableZ;
    } else if (rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE && cameraSpace) {
      key.Fog = static_cast<BYTE>(kVertexFogExp + (rs[D3DRS_FOGVERTEXMODE] - D3DFOG_EXP));
      key.RangeFog = rs[D3DRS_RANGEFOGENABLE] ? 1 : 0;
    } else {
      key.Fog = kVertexFogSpecularAlpha;
    }
  }
  return key;
}

namespace {

// One light's share, accumulated in camera space. `type` is a literal at every call, so each call compiles to
// the code of its light type.
const char* const kLightGlsl = R"(
void d3d_Light(int i, int type, vec3 eye, vec3 normal, vec3 toEye, inout vec3 ambient, inout vec3 diffuse,
               inout vec3 specular) {
  vec3 L;
  float atten = 1.0;
  if (type == 3) {
    L = -d3d_Lights[i].Direction.xyz;
  } else {
    vec3 toLight = d3d_Lights[i].Position.xyz - eye;
    float d = length(toLight);
    L = toLight / d;
    vec4 a = d3d_Lights[i].Attenuation;
    float denominator = a.y + a.z * d + a.w * d * d;
    // Beyond the range a light adds nothing; with all factors 0 it is as bright as a float allows.
    atten = d > a.x ? 0.0 : denominator > 0.0 ? 1.0 / denominator : 3.402823e38;
    if (type == 2) {
      vec4 cone = d3d_Lights[i].Spot;
      float rho = dot(-L, d3d_Lights[i].Direction.xyz);
      atten *= rho > cone.x ? 1.0 : rho <= cone.y ? 0.0 : pow((rho - cone.y) / (cone.x - cone.y), cone.z);
    }
  }
  ambient += atten * d3d_Lights[i].Ambient.rgb;
  float NdotL = dot(normal, L);
  if (NdotL > 0.0) {
    diffuse += atten * NdotL * d3d_Lights[i].Diffuse.rgb;
    float NdotH = dot(normal, normalize(L + toEye));
    if (NdotH > 0.0) specular += atten * pow(NdotH, d3d_VertexParams.x) * d3d_Lights[i].Specular.rgb;
  }
}
)";

// Texture coordinates enter the texture matrix padded with a 1 after their last component, then zeros: a 2D
// coordinate is (u, v, 1, 0), so a 2D translation sits in the matrix's third row.
std::string MatrixInput(const std::string& value, int size) {
  switch (size) {
    case 1:
      return "vec4(" + value + ".x, 1.0, 0.0, 0.0)";
    case 3:
      return "vec4(" + value + ".xyz, 1.0)";
    case 4:
      return value;
    default:
      return "vec4(" + value + ".xy, 1.0, 0.0)";
  }
}

// A projected coordinate of `count` components: the last divides the others, per pixel, so it travels in w. One
// component has nothing to divide.
std::string DivisorInW(const std::string& value, int count) {
  if (count <= 1 || count == 4) return value;
  std::string divided = ConvertVector(ConvertVector(value, 4, count - 1), count - 1, 3);
  return "vec4(" + divided + ", " + value + "." + "xyzw"[count - 1] + ")";
}

// The coordinate a stage's texture lookup starts from, as a vec4.
std::string StageCoordinate(const FFVertexKey& key, int stage) {
  static const char* const kGenerated[] = {"", "vec4(normal, 1.0)", "vec4(eye.xyz, 1.0)", "vec4(reflection, 1.0)"};
  BYTE texGen = key.StageTexGen[stage];
  int set = key.StageTexCoord[stage];
  int size = texGen ? 3 : key.Layout.TexCoordSize[set];
  std::string value = texGen ? kGenerated[texGen]
                      : size ? "d3d_in_TEXCOORD" + std::to_string(set)
                             : "vec4(0.0, 0.0, 0.0, 1.0)";
  BYTE transform = key.StageTexTransform[stage];
  if (!transform) return value;
  int count = transform & ~kTexTransformProjected;
  if (!count) return DivisorInW(value, size);
  std::string product = "(d3d_TextureMatrix[" + std::to_string(stage) + "] * " + MatrixInput(value, size) + ")";
  if (!(transform & kTexTransformProjected)) return ConvertVector(ConvertVector(product, 4, count), count, 4);
  return DivisorInW(product, count);
}

// MaterialSource picks a vertex colour only if the layout has it, so the input named here has been
// declared.
std::string MaterialColor(const FFVertexKey& key, int color) {
  static const char* const kMaterial[] = {"d3d_MaterialDiffuse", "d3d_MaterialAmbient", "d3d_MaterialSpecular",
                                          "d3d_MaterialEmissive"};
  switch (key.MaterialSources[color]) {
    case kFromColor0:
      return "d3d_in_COLOR0";
    case kFromColor1:
      return "d3d_in_COLOR1";
    default:
      return kMaterial[color];
  }
}

} // namespace

std::string GenerateFFVertexShader(const FFVertexKey& key) {
  const VertexLayout& layout = key.Layout;
  bool texGen = false, texTransform = false, normalTexGen = false, reflection = false;
  for (int i = 0; i < kMaxTextureStages; ++i) {
    texGen |= key.StageTexGen[i] != 0;
    texTransform |= (key.StageTexTransform[i] & ~kTexTransformProjected) != 0; // a matrix is applied
    normalTexGen |= GeneratesFromNormal(key.StageTexGen[i]);
    reflection |= key.StageTexGen[i] == kTexGenReflection;
  }
  bool normal = key.Lighting || normalTexGen;
  bool vertexFog = key.Fog == kVertexFogExp || key.Fog == kVertexFogExp2 || key.Fog == kVertexFogLinear;
  bool eye = key.Lighting || texGen || vertexFog || key.PointScale;
  std::string out = "#version 330 core\n";
  out += kFixedBlockGlsl;
  out += kPositionFixupGlsl;
  if (key.Lighting || texGen || texTransform || key.PointScale) out += kFixedVertexBlockGlsl;
  if (key.Lighting) out += kLightGlsl;
  out += layout.PositionT ? "in vec4 d3d_in_POSITIONT0;\n" : "in vec4 d3d_in_POSITION0;\n";
  if (normal && layout.HasNormal) out += "in vec3 d3d_in_NORMAL0;\n";
  if (layout.HasColor[0]) out += "in vec4 d3d_in_COLOR0;\n";
  if (layout.HasColor[1]) out += "in vec4 d3d_in_COLOR1;\n";
  if (layout.HasPointSize) out += "in float d3d_in_PSIZE0;\n";
  bool setUsed[8] = {};
  for (int i = 0; i < kMaxTextureStages; ++i) {
    int set = key.StageTexCoord[i];
    if (key.Outputs.Components[kSlotTexCoord0 + i] && !key.StageTexGen[i] && layout.TexCoordSize[set]) {
      setUsed[set] = true;
    }
  }
  for (int set = 0; set < 8; ++set) {
    if (setUsed[set]) out += "in vec4 d3d_in_TEXCOORD" + std::to_string(set) + ";\n";
  }
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (key.Outputs.Components[slot]) {
      bool flat = key.FlatColors && slot <= kSlotColor1;
      out += std::string(flat ? "flat out " : "out ") + GlslVectorType(key.Outputs.Components[slot]) + " " +
             SlotName(slot) + ";\n";
    }
  }
  out += "void main() {\n";
  if (layout.PositionT) {
    // Screen pixels back to clip space; 1/rhw is w, so attributes interpolate with perspective.
    out += "  vec4 p = d3d_in_POSITIONT0;\n";
    out += "  float w = p.w == 0.0 ? 1.0 : 1.0 / p.w;\n";
    out += "  vec4 clip = vec4((2.0 * (p.x - d3d_Viewport.x) / d3d_Viewport.z - 1.0) * w,\n"
           "                  (1.0 - 2.0 * (p.y - d3d_Viewport.y) / d3d_Viewport.w) * w,\n"
           "                  p.z * d3d_PosFixup.z * w, w);\n";
  } else {
    // A four-component position (D3DFVF_XYZW, FLOAT4) is transformed with w = 1, as Direct3D does.
    out += "  vec4 p = vec4(d3d_in_POSITION0.xyz, 1.0);\n";
    out += "  vec4 clip = d3d_WorldViewProj * p;\n";
  }
  out += "  gl_Position = d3d_PositionFixup(clip);\n";
  if (eye) out += "  vec4 eye = d3d_WorldView * p;\n";
  if (normal) {
    // Vertices without normals light as if N.L were 0: ambient and emissive only.
    out += layout.HasNormal ? "  vec3 normal = mat3(d3d_NormalMatrix) * d3d_in_NORMAL0;\n"
                            : "  vec3 normal = vec3(0.0);\n";
    if (key.NormalizeNormals) out += "  normal = normalize(normal);\n";
  }
  if (key.LocalViewer) {
    out += "  vec3 toEye = -normalize(eye.xyz);\n";
  } else if (key.Lighting || reflection) {
    out += "  vec3 toEye = vec3(0.0, 0.0, -1.0);\n"; // camera space looks along +z
  }
  if (reflection) out += "  vec3 reflection = reflect(-toEye, normal);\n";
  // A missing diffuse colour is opaque white; a missing specular colour adds nothing.
  std::string color0 = layout.HasColor[0] ? "d3d_in_COLOR0" : "vec4(1.0)";
  std::string color1 = layout.HasColor[1] ? "d3d_in_COLOR1" : "vec4(0.0, 0.0, 0.0, 1.0)";
  std::string colors[2] = {color0, color1};
  if (key.Lighting) {
    out += "  vec3 ambient = d3d_Ambient.rgb, diffuse = vec3(0.0), specular = vec3(0.0);\n";
    for (int i = 0; i < kMaxActiveLights && key.LightTypes[i]; ++i) {
      out += "  d3d_Light(" + std::to_string(i) + ", " + std::to_string(key.LightTypes[i]) +
             ", eye.xyz, normal, toEye, ambient, diffuse, specular);\n";
    }
    out += "  vec4 litDiffuse = " + MaterialColor(key, kMaterialDiffuse) + ";\n";
    out += "  vec3 lit0 = (" + MaterialColor(key, kMaterialEmissive) + ".rgb + " +
           MaterialColor(key, kMaterialAmbient) + ".rgb * ambient + litDiffuse.rgb * diffuse) * d3d_Ambient.w;\n";
    colors[0] = "clamp(vec4(lit0, litDiffuse.a), 0.0, 1.0)";
    std::string specularColor =
        key.Specular ? MaterialColor(key, kMaterialSpecular) + ".rgb * specular * d3d_Ambient.w" : "vec3(0.0)";
    colors[1] = "clamp(vec4(" + specularColor + ", " + color1 + ".a), 0.0, 1.0)";
  }
  for (int i = 0; i < 2; ++i) {
    if (key.Outputs.Components[kSlotColor0 + i]) {
      out += "  " + SlotName(kSlotColor0 + i) + " = " +
             ConvertVector(colors[i], 4, key.Outputs.Components[kSlotColor0 + i]) + ";\n";
    }
  }
  for (int i = 0; i < kMaxTextureStages; ++i) {
    int components = key.Outputs.Components[kSlotTexCoord0 + i];
    if (!components) continue;
    out += "  " + SlotName(kSlotTexCoord0 + i) + " = " + ConvertVector(StageCoordinate(key, i), 4, components) + ";\n";
  }
  switch (key.Fog) {
    case kVertexFogSpecularAlpha:
      out += "  d3d_FOG0 = " + color1 + ".a;\n";
      break;
    case kVertexFogExp:
    case kVertexFogExp2:
    case kVertexFogLinear:
      out += key.RangeFog ? "  float distance = length(eye.xyz);\n" : "  float distance = abs(eye.z);\n";
      out += "  d3d_FOG0 = " + FogFormula(static_cast<D3DFOGMODE>(D3DFOG_EXP + (key.Fog - kVertexFogExp)), "distance", false) +
             ";\n";
      break;
    case kVertexFogTableZ:
      out += layout.PositionT ? "  d3d_FOG0 = p.z;\n" : "  d3d_FOG0 = clip.z / clip.w;\n";
      break;
    case kVertexFogTableW:
      out += "  d3d_FOG0 = clip.w;\n";
      break;
    default:
      break;
  }
  out += std::string("  float size = ") + (layout.HasPointSize ? "d3d_in_PSIZE0" : "d3d_PointParams.x") + ";\n";
  if (key.PointScale) {
    // Sizes in camera units shrink with distance, scaled to the viewport's height in pixels.
    out += "  float De = length(eye.xyz);\n";
    out += "  size *= d3d_Viewport.w * inversesqrt(d3d_VertexParams.y + d3d_VertexParams.z * De + "
           "d3d_VertexParams.w * De * De);\n";
  }
  out += "  gl_PointSize = clamp(size, d3d_PointParams.y, d3d_PointParams.z);\n";
  // Direct3D draws no point of size 0, whatever the minimum: the vertex goes where every clip test fails.
  out += "  if (d3d_PointParams.w != 0.0 && !(size > 0.0)) gl_Position = vec4(0.0, 0.0, 0.0, -1.0);\n";
  out += "}\n";
  return out;
}
