#pragma once
// Fixed-function vertex stage as generated GLSL: transform (or pre-transformed positions), lighting or vertex
// colours, texture coordinates per stage (generated and transformed), fog input and point size. The key holds
// what shapes the code, normalised; values (matrices, lights, material) are uniforms.
#include <cstddef>
#include <string>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/ff_vertex_constants.h"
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

constexpr BYTE kTexTransformProjected = 0x10;

enum FFMaterialSource : BYTE { kFromMaterial, kFromColor0, kFromColor1 };
enum FFMaterialColor { kMaterialDiffuse, kMaterialAmbient, kMaterialSpecular, kMaterialEmissive };

struct FFVertexKey {
  VertexLayout Layout;
  BYTE StageTexCoord[kMaxTextureStages] = {}; // coordinate set each stage reads (TEXCOORDINDEX low bits)
  BYTE StageTexGen[kMaxTextureStages] = {};   // D3DTSS_TCI_* >> 16: coordinates generated in camera space
  // D3DTTFF_COUNTn (| kTexTransformProjected); kTexTransformProjected alone: projected without a matrix; 0: none
  BYTE StageTexTransform[kMaxTextureStages] = {};
  BYTE Lighting = 0;
  BYTE LightTypes[kMaxActiveLights] = {}; // D3DLIGHTTYPE of each enabled light in index order, 0 after the last
  BYTE MaterialSources[4] = {}; // FFMaterialSource of diffuse, ambient, specular, emissive
  BYTE NormalizeNormals = 0;
  BYTE LocalViewer = 0;
  BYTE Specular = 0;
  BYTE PointScale = 0;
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
