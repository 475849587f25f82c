#pragma once
// The values the fixed-function stages pass from vertex to pixel stage, in a fixed order. A user pixel shader
// declares some of them with its own sizes; the vertex stage then writes exactly those.
#include <string>

#include "platform/system/win_types.h"

enum VaryingSlot { kSlotColor0, kSlotColor1, kSlotTexCoord0, kSlotFog = kSlotTexCoord0 + 8, kSlotCount };

// Components of each slot a pixel stage reads (0 = not read).
struct VaryingSignature {
  BYTE Components[kSlotCount] = {};
  bool operator==(const VaryingSignature& o) const;
};
// "d3d_COLOR0", "d3d_TEXCOORD3", "d3d_FOG0".
std::string SlotName(int slot);
// GLSL type of a varying of `components` components: float, vec2, vec3, vec4.
const char* GlslVectorType(int components);
// `expression` (of `from` components) converted to `to` components: extra components are dropped,
// missing ones are 0 (z) and `w` (1, as GL does for vertex attributes, unless told otherwise).
std::string ConvertVector(const std::string& expression, int from, int to, const char* w = "1.0");
// The w a varying written with fewer components reads: 0 for a texture coordinate, as Direct3D gives a pixel
// shader 0 in the components its vertex stage leaves unwritten; 1 for the others.
const char* UnwrittenW(const std::string& name);
