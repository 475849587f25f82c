#pragma once
// Fixed-function pixel stages (the texture stage cascade, specular add, fog, alpha test) as generated GLSL.
// The key holds only what changes the program, normalised (disabled stages and unused arguments zeroed), so
// equal looks share one program.
#include <cstddef>
#include <string>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/varying_slots.h"

enum FFFog : BYTE { kFogNone, kFogFactor, kFogTableExp, kFogTableExp2, kFogTableLinear };

struct FFStageKey {
  BYTE ColorOp, ColorArg0, ColorArg1, ColorArg2;
  BYTE AlphaOp, AlphaArg0, AlphaArg1, AlphaArg2;
  BYTE ResultTemp; // writes TEMP instead of CURRENT
  BYTE Texture;    // 0: not sampled, 1: 2D texture, 2: cube texture
  BYTE Projected;  // D3DTTFF_PROJECTED: coordinates divided by their w before the lookup
};

struct FFPixelKey {
  FFStageKey Stages[kMaxTextureStages] = {};
  BYTE AlphaFunc = 0; // D3DCMP_* of the alpha test; 0 without a test
  BYTE Fog = kFogNone;
  BYTE Specular = 0;
  BYTE PointSprite = 0; // texture coordinates come from the point sprite
  BYTE Flat = 0;        // D3DSHADE_FLAT: colours are not interpolated

  bool operator==(const FFPixelKey& o) const;
};

struct FFPixelKeyHash {
  size_t operator()(const FFPixelKey& key) const;
};

// Stages whose op names TEXTURE while no texture is bound act as SELECTARG1(CURRENT), colour and alpha op each
// on its own, so an untextured stage passes its input through (the default stage 0 then gives the diffuse
// colour and alpha).
FFPixelKey MakeFFPixelKey(const DeviceState& state, bool drawingPoints);
std::string GenerateFFPixelShader(const FFPixelKey& key);
// What the program reads from the vertex stage.
VaryingSignature FFPixelInputs(const FFPixelKey& key);
