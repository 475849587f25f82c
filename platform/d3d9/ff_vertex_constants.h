#pragma once
// The uniform block only the fixed-function vertex stage reads: lights, material, the normal and texture
// matrices and the point scale. Light parameters live here rather than in the program, so lights can change
// and switch on and off without new programs; the program knows only the types of the enabled lights.
#include "platform/d3d9/device_state.h"

// Direct3D 9 devices light with at most this many lights at once.
constexpr int kMaxActiveLights = 8;
// After the shared block (0) and the application shaders' register files (1..6).
constexpr unsigned kFixedVertexBlockBinding = 7;

struct FFLightConstants {
  float Diffuse[4];
  float Specular[4];
  float Ambient[4];
  float Position[4];    // camera space
  float Direction[4];   // camera space, unit length: where the light shines
  float Attenuation[4]; // range, attenuation 0, 1, 2
  float Spot[4];        // cos(theta / 2), cos(phi / 2), falloff
};

struct FFVertexConstants {
  D3DMATRIX NormalMatrix; // inverse transpose of world * view; in GLSL `mat3(M) * n`
  D3DMATRIX TextureMatrix[kMaxTextureStages];
  float MaterialDiffuse[4];
  float MaterialAmbient[4];
  float MaterialSpecular[4];
  float MaterialEmissive[4];
  float Ambient[4];       // D3DRS_AMBIENT's colour; w: 1, or 0 when the world matrix is not affine
  float VertexParams[4];  // x: material power; y, z, w: point scale A, B, C
  FFLightConstants Lights[kMaxActiveLights];
};

// GLSL declaration of the block.
extern const char* const kFixedVertexBlockGlsl;

// The enabled lights in index order, the first kMaxActiveLights of them; returns how many.
int EnabledLights(const DeviceState& state, const D3DLIGHT9* lights[kMaxActiveLights]);

void FillFFVertexConstants(const DeviceState& state, FFVertexConstants& out);
