/*
 * Fills the uniform block that fixed-function vertex shaders read for lighting, texture transforms
 * and point scaling, and holds the GLSL text of that block. The C++ struct and the text describe
 * the same bytes, so they must change together. FillFFVertexConstants converts the device state in
 * one pass, with lights moved into view space to match normals transformed by world and view.
 */
#include "platform/d3d9/ff_vertex_constants.h"

#include <cmath>
#include <cstddef>

#include "platform/d3d9/d3d_values.h"

// Nine 64-byte matrices come first, 9 * 64 = 576, then six vec4s, 576 + 6 * 16 = 672. A light is
// seven vec4s, 7 * 16 = 112 bytes, which is also its array stride in std140.
static_assert(offsetof(FFVertexConstants, MaterialDiffuse) == 576, "std140 layout");
static_assert(offsetof(FFVertexConstants, Lights) == 672, "std140 layout");
static_assert(sizeof(FFLightConstants) == 112, "std140 layout");

const char* const kFixedVertexBlockGlsl = R"(
struct d3d_LightData {
  vec4 Diffuse;
  vec4 Specular;
  vec4 Ambient;
  vec4 Position;
  vec4 Direction;
  vec4 Attenuation;
  vec4 Spot;
};
layout(std140) uniform d3d_FixedVertex {
  mat4 d3d_NormalMatrix;
  mat4 d3d_TextureMatrix[8];
  vec4 d3d_MaterialDiffuse;
  vec4 d3d_MaterialAmbient;
  vec4 d3d_MaterialSpecular;
  vec4 d3d_MaterialEmissive;
  vec4 d3d_Ambient;
  vec4 d3d_VertexParams;
  d3d_LightData d3d_Lights[8];
};
)";

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 Row(const D3DMATRIX& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// The inverse transpose of the upper 3 x 3 of `m`: its cofactor matrix over its determinant. Cofactor rows are
// the cross products of the other two rows.
D3DMATRIX InverseTranspose3(const D3DMATRIX& m) {
  Vec3 rows[3] = {Row(m, 0), Row(m, 1), Row(m, 2)};
  // Keeps normals perpendicular under uneven scaling. A scale of (2, 1, 1) has the cofactor
  // diagonal (1, 2, 2) and determinant 2, giving (0.5, 1, 1).
  Vec3 cofactors[3] = {Cross(rows[1], rows[2]), Cross(rows[2], rows[0]), Cross(rows[0], rows[1])};
  float determinant = Dot(rows[0], cofactors[0]);
  // A world scaled to nothing has no area to light; keep the normals finite.
  float scale = determinant != 0.0f ? 1.0f / determinant : 1.0f;
  D3DMATRIX out{};
  for (int r = 0; r < 3; ++r) {
    out.m[r][0] = cofactors[r].x * scale;
    out.m[r][1] = cofactors[r].y * scale;
    out.m[r][2] = cofactors[r].z * scale;
  }
  out._44 = 1.0f;
  return out;
}

// v * m for a point (w = 1) or a direction (w = 0).
Vec3 Transform(const D3DVECTOR& v, const D3DMATRIX& m, float w) {
  Vec3 out;
  float* result[3] = {&out.x, &out.y, &out.z};
  // Vectors are rows, so the translation sits in row 3 and w switches it: positions move with the
  // view, directions only turn.
  for (int c = 0; c < 3; ++c) *result[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + w * m.m[3][c];
  return out;
}

void Copy(const D3DCOLORVALUE& color, float out[4]) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

void FillLight(const D3DLIGHT9& light, const D3DMATRIX& view, FFLightConstants& out) {
  Copy(light.Diffuse, out.Diffuse);
  Copy(light.Specular, out.Specular);
  Copy(light.Ambient, out.Ambient);
  Vec3 position = Transform(light.Position, view, 1.0f);
  out.Position[0] = position.x;
  out.Position[1] = position.y;
  out.Position[2] = position.z;
  out.Position[3] = 1.0f;
  Vec3 direction = Transform(light.Direction, view, 0.0f);
  float length = std::sqrt(Dot(direction, direction));
  // A zero direction stays zero instead of dividing by zero.
  float inverse = length > 0.0f ? 1.0f / length : 0.0f;
  out.Direction[0] = direction.x * inverse;
  out.Direction[1] = direction.y * inverse;
  out.Direction[2] = direction.z * inverse;
  out.Direction[3] = 0.0f;
  out.Attenuation[0] = light.Range;
  out.Attenuation[1] = light.Attenuation0;
  out.Attenuation[2] = light.Attenuation1;
  out.Attenuation[3] = light.Attenuation2;
  // Theta and Phi are full cone angles, so the cosine is of half of each: a Phi of 90 degrees
  // gives cos 45, about 0.707.
  out.Spot[0] = std::cos(light.Theta * 0.5f);
  out.Spot[1] = std::cos(light.Phi * 0.5f);
  out.Spot[2] = light.Falloff;
  out.Spot[3] = 0.0f;
}

} // namespace

// Takes enabled lights in the container's order and stops at kMaxActiveLights; further ones are
// ignored. The pointers lead into `state` and hold only while its lights are unchanged.
int EnabledLights(const DeviceState& state, const D3DLIGHT9* lights[kMaxActiveLights]) {
  int count = 0;
  for (const auto& entry : state.Lights) {
    if (!entry.second.Enabled) continue;
    lights[count++] = &entry.second.Light;
    if (count == kMaxActiveLights) break;
  }
  return count;
}

void FillFFVertexConstants(const DeviceState& state, FFVertexConstants& out) {
  const D3DMATRIX& view = state.Transforms[D3DTS_VIEW];
  out.NormalMatrix = InverseTranspose3(MultiplyMatrices(state.Transforms[D3DTS_WORLD], view));
  for (int i = 0; i < kMaxTextureStages; ++i) out.TextureMatrix[i] = state.Transforms[D3DTS_TEXTURE0 + i];
  const D3DMATERIAL9& material = state.Material;
  Copy(material.Diffuse, out.MaterialDiffuse);
  Copy(material.Ambient, out.MaterialAmbient);
  Copy(material.Specular, out.MaterialSpecular);
  Copy(material.Emissive, out.MaterialEmissive);
  const DWORD* rs = state.RenderStates;
  ColorToFloats(rs[D3DRS_AMBIENT], out.Ambient);
  // Direct3D lights nothing through a world matrix that is not affine: the lit colours come out black.
  const D3DMATRIX& world = state.Transforms[D3DTS_WORLD];
  const bool affine = world._14 == 0.0f && world._24 == 0.0f && world._34 == 0.0f && world._44 == 1.0f;
  // Replaces the alpha that ColorToFloats wrote, so this must stay after that call.
  out.Ambient[3] = affine ? 1.0f : 0.0f;
  out.VertexParams[0] = material.Power;
  // These render states carry a float's bits in a DWORD: 0x3F800000 is 1.0. A numeric conversion
  // would give a huge value instead.
  out.VertexParams[1] = FloatFromBits(rs[D3DRS_POINTSCALE_A]);
  out.VertexParams[2] = FloatFromBits(rs[D3DRS_POINTSCALE_B]);
  out.VertexParams[3] = FloatFromBits(rs[D3DRS_POINTSCALE_C]);
  const D3DLIGHT9* lights[kMaxActiveLights];
  int count = EnabledLights(state, lights);
  // Entries from `count` on are not written and keep whatever `out` held.
  for (int i = 0; i < count; ++i) FillLight(*lights[i], view, out.Lights[i]);
}
