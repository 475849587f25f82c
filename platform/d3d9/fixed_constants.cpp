#include "platform/d3d9/fixed_constants.h"

#include <cstddef>

static_assert(offsetof(FixedConstants, PosFixup) == 128, "std140 layout");
static_assert(offsetof(FixedConstants, StageConstant) == 224, "std140 layout");
static_assert(sizeof(FixedConstants) == 224 + 3 * 8 * 16 + 16, "std140 layout");

const char* const kFixedBlockGlsl = R"(
layout(std140) uniform d3d_Fixed {
  mat4 d3d_WorldViewProj;
  mat4 d3d_WorldView;
  vec4 d3d_PosFixup;
  vec4 d3d_Viewport;
  vec4 d3d_FogColor;
  vec4 d3d_FogParams;
  vec4 d3d_PointParams;
  vec4 d3d_AlphaRef;
  vec4 d3d_StageConstant[8];
  vec4 d3d_BumpEnvMat[8];
  vec4 d3d_BumpEnvLum[8];
  vec4 d3d_ClipScale;
};
)";

// Direct3D puts pixel centres on integers and GL at +0.5, so every vertex moves half a pixel right and down.
// Render targets are stored top row first, which GL sees as y flipped. Direct3D depth runs 0..w, GL's -w..w.
// Points draw into a viewport widened on every side (GL drops a point whose centre is outside it); the scale
// keeps every position on its pixel.
const char* const kPositionFixupGlsl = R"(
vec4 d3d_PositionFixup(vec4 p) {
  p.xy *= d3d_ClipScale.xy;
  p.x += p.w * d3d_PosFixup.x;
  p.y = -p.y + p.w * d3d_PosFixup.y;
  p.z += d3d_PosFixup.w * p.w;
  p.z = 2.0 * p.z - p.w;
  return p;
}
)";

std::string FogFormula(D3DFOGMODE mode, const std::string& distance, bool table) {
  switch (mode) {
    case D3DFOG_EXP:
      return "exp(-d3d_FogParams.z * " + distance + ")";
    case D3DFOG_EXP2:
      return "exp(-pow(d3d_FogParams.z * " + distance + ", 2.0))";
    default: {
      // Equal start and end fog everything fully per vertex; per pixel, what is nearer than the start stays clear.
      const std::string equal = table ? "(" + distance + " < d3d_FogParams.x ? 1.0 : 0.0)" : "0.0";
      return "d3d_FogParams.y == d3d_FogParams.x ? " + equal + " : clamp((d3d_FogParams.y - " + distance +
             ") / (d3d_FogParams.y - d3d_FogParams.x), 0.0, 1.0)";
    }
  }
}

BYTE ActiveAlphaFunc(const DWORD* renderStates) {
  DWORD func = renderStates[D3DRS_ALPHAFUNC];
  if (!renderStates[D3DRS_ALPHATESTENABLE] || func < D3DCMP_NEVER || func >= D3DCMP_ALWAYS) return 0;
  return static_cast<BYTE>(func);
}

std::string AlphaTestGlsl(BYTE func, const std::string& alpha) {
  if (!func) return "";
  if (func == D3DCMP_NEVER) return "  discard;\n";
  const char* op = func == D3DCMP_LESS        ? "<"
                   : func == D3DCMP_EQUAL     ? "=="
                   : func == D3DCMP_LESSEQUAL ? "<="
                   : func == D3DCMP_GREATER   ? ">"
                   : func == D3DCMP_NOTEQUAL  ? "!="
                                              : ">=";
  // Direct3D compares the 8-bit alpha with the 8-bit reference exactly.
  return "  float d3d_alpha8 = floor(clamp(" + alpha + ", 0.0, 1.0) * 255.0 + 0.5);\n" +
         "  if (!(d3d_alpha8 " + op + " d3d_AlphaRef.x)) discard;\n";
}
