#pragma once
// Fixed-function vertex stage as generated GLSL: transform (or pre-transformed positions), vertex colours,
// texture coordinates per stage, fog input and point size. Lighting, texture transforms, texture coordinate
// generation and point scaling extend this key and generator.
#include <cstddef>
#include <string>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/varying_slots.h"

enum FFVertexFog : BYTE {
  kVertexFogNone,
  kVertexFogSpecularAlpha, // the fog factor is the specular colour's alpha
  kVertexFogExp,
  kVertexFogExp2,
  kVertexFogLinear,
  kVertexFogTableZ, // table fog on post-projection depth z / w
  kVertexFogTableW, // table fog on eye distance w (perspective projections)
};

struct FFVertexKey {
  VertexLayout Layout;
  BYTE StageTexCoord[kMaxTextureStages] = {}; // coordinate set each stage reads (TEXCOORDINDEX low bits)
  BYTE Fog = kVertexFogNone;
  BYTE RangeFog = 0;
  BYTE FlatColors = 0; // colours leave with the flat qualifier (D3DSHADE_FLAT with fixed-function pixel stages)
  VaryingSignature Outputs; // what the pixel stage reads

  bool operator==(const FFVertexKey& o) const;
};

struct FFVertexKeyHash {
  size_t operator()(const FFVertexKey& key) const;
};

FFVertexKey MakeFFVertexKey(const DeviceState& state, const VertexLayout& layout, const VaryingSignature& outputs,
                            bool flatColors);
std::string GenerateFFVertexShader(const FFVertexKey& key);
