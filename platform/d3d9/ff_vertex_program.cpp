#include "platform/d3d9/ff_vertex_program.h"

#include <cstring>

#include "platform/d3d9/fixed_constants.h"

bool FFVertexKey::operator==(const FFVertexKey& o) const { return std::memcmp(this, &o, sizeof(*this)) == 0; }

size_t FFVertexKeyHash::operator()(const FFVertexKey& key) const {
  const BYTE* bytes = reinterpret_cast<const BYTE*>(&key);
  size_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < sizeof(key); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

FFVertexKey MakeFFVertexKey(const DeviceState& state, const VertexLayout& layout, const VaryingSignature& outputs,
                            bool flatColors) {
  FFVertexKey key; // all bytes, no padding: hashed and compared as memory
  key.Layout = layout;
  key.FlatColors = flatColors ? 1 : 0;
  key.Outputs = outputs;
  for (int i = 0; i < kMaxTextureStages; ++i) {
    key.StageTexCoord[i] = static_cast<BYTE>(state.StageStates[i][D3DTSS_TEXCOORDINDEX] & 7);
  }
  const DWORD* rs = state.RenderStates;
  if (outputs.Components[kSlotFog]) {
    if (rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE) {
      const D3DMATRIX& projection = state.Transforms[D3DTS_PROJECTION];
      bool perspective = projection._34 != 0.0f || projection._44 != 1.0f;
      key.Fog = perspective && !layout.PositionT ? kVertexFogTableW : kVertexFogTableZ;
    } else if (rs[D3DRS_FOGVERTEXMODE] != D3DFOG_NONE && !layout.PositionT) {
      key.Fog = static_cast<BYTE>(kVertexFogExp + (rs[D3DRS_FOGVERTEXMODE] - D3DFOG_EXP));
      key.RangeFog = rs[D3DRS_RANGEFOGENABLE] ? 1 : 0;
    } else {
      key.Fog = kVertexFogSpecularAlpha;
    }
  }
  return key;
}

namespace {

std::string VertexFogFormula(BYTE fog) {
  switch (fog) {
    case kVertexFogExp:
      return "exp(-d3d_FogParams.z * distance)";
    case kVertexFogExp2:
      return "exp(-pow(d3d_FogParams.z * distance, 2.0))";
    default:
      // Equal start and end fog everything fully.
      return "d3d_FogParams.y == d3d_FogParams.x ? 0.0 : clamp((d3d_FogParams.y - distance) / "
             "(d3d_FogParams.y - d3d_FogParams.x), 0.0, 1.0)";
  }
}

} // namespace

std::string GenerateFFVertexShader(const FFVertexKey& key) {
  const VertexLayout& layout = key.Layout;
  std::string out = "#version 330 core\n";
  out += kFixedBlockGlsl;
  out += kPositionFixupGlsl;
  out += layout.PositionT ? "in vec4 d3d_in_POSITIONT0;\n" : "in vec4 d3d_in_POSITION0;\n";
  if (layout.HasColor[0]) out += "in vec4 d3d_in_COLOR0;\n";
  if (layout.HasColor[1]) out += "in vec4 d3d_in_COLOR1;\n";
  if (layout.HasPointSize) out += "in float d3d_in_PSIZE0;\n";
  bool setUsed[8] = {};
  for (int i = 0; i < kMaxTextureStages; ++i) {
    int set = key.StageTexCoord[i];
    if (key.Outputs.Components[kSlotTexCoord0 + i] && layout.TexCoordSize[set]) setUsed[set] = true;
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
    out += "  vec4 p = d3d_in_POSITION0;\n";
    out += "  vec4 clip = d3d_WorldViewProj * p;\n";
  }
  out += "  gl_Position = d3d_PositionFixup(clip);\n";
  // A missing diffuse colour is opaque white; a missing specular colour adds nothing.
  std::string color0 = layout.HasColor[0] ? "d3d_in_COLOR0" : "vec4(1.0)";
  std::string color1 = layout.HasColor[1] ? "d3d_in_COLOR1" : "vec4(0.0, 0.0, 0.0, 1.0)";
  const std::string colors[2] = {color0, color1};
  for (int i = 0; i < 2; ++i) {
    if (key.Outputs.Components[kSlotColor0 + i]) {
      out += "  " + SlotName(kSlotColor0 + i) + " = " +
             ConvertVector(colors[i], 4, key.Outputs.Components[kSlotColor0 + i]) + ";\n";
    }
  }
  for (int i = 0; i < kMaxTextureStages; ++i) {
    int components = key.Outputs.Components[kSlotTexCoord0 + i];
    if (!components) continue;
    int set = key.StageTexCoord[i];
    std::string value = layout.TexCoordSize[set] ? "d3d_in_TEXCOORD" + std::to_string(set) : "vec4(0.0, 0.0, 0.0, 1.0)";
    out += "  " + SlotName(kSlotTexCoord0 + i) + " = " + ConvertVector(value, 4, components) + ";\n";
  }
  switch (key.Fog) {
    case kVertexFogSpecularAlpha:
      out += "  d3d_FOG0 = " + color1 + ".a;\n";
      break;
    case kVertexFogExp:
    case kVertexFogExp2:
    case kVertexFogLinear:
      out += "  vec4 eye = d3d_WorldView * p;\n";
      out += key.RangeFog ? "  float distance = length(eye.xyz);\n" : "  float distance = abs(eye.z);\n";
      out += "  d3d_FOG0 = " + VertexFogFormula(key.Fog) + ";\n";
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
  std::string size = layout.HasPointSize ? "d3d_in_PSIZE0" : "d3d_PointParams.x";
  out += "  gl_PointSize = clamp(" + size + ", d3d_PointParams.y, d3d_PointParams.z);\n";
  out += "}\n";
  return out;
}
