/*
 * Compares varying signatures, names the slots and builds GLSL text that changes an expression's
 * vector size. These are string helpers: nothing here calls GL.
 */
#include "platform/d3d9/varying_slots.h"

bool VaryingSignature::operator==(const VaryingSignature& o) const {
  for (int i = 0; i < kSlotCount; ++i) {
    if (Components[i] != o.Components[i]) return false;
  }
  return true;
}

std::string SlotName(int slot) {
  // Fog is tested first because its slot follows the eight texture coordinates and would otherwise
  // be named d3d_TEXCOORD8.
  if (slot == kSlotFog) return "d3d_FOG0";
  if (slot < kSlotTexCoord0) return "d3d_COLOR" + std::to_string(slot - kSlotColor0);
  return "d3d_TEXCOORD" + std::to_string(slot - kSlotTexCoord0);
}

const char* GlslVectorType(int components) {
  static const char* const kTypes[] = {"vec4", "float", "vec2", "vec3", "vec4"};
  // Counts outside 1 to 4 fall back to entry 0, vec4.
  return kTypes[components >= 1 && components <= 4 ? components : 0];
}

std::string ConvertVector(const std::string& expression, int from, int to, const char* w) {
  if (from == to) return expression;
  if (to < from) {
    static const char* const kSwizzles[] = {"", ".x", ".xy", ".xyz"};
    return "(" + expression + ")" + kSwizzles[to];
  }
  // Pad from `from` to 4 components, then cut to `to`.
  std::string padded;
  switch (from) {
    case 1:
      padded = "vec4(" + expression + ", 0.0, 0.0, " + w + ")";
      break;
    case 2:
      padded = "vec4(" + expression + ", 0.0, " + w + ")";
      break;
    default:
      padded = "vec4(" + expression + ", " + w + ")";
      break;
  }
  // The recursive call only cuts, so it ends there: x from 1 to 3 becomes (vec4(x, 0.0, 0.0,
  // 1.0)).xyz.
  return to == 4 ? padded : ConvertVector(padded, 4, to);
}

const char* UnwrittenW(const std::string& name) { return name.rfind("d3d_TEXCOORD", 0) == 0 ? "0.0" : "1.0"; }
