/*
 * Pairs each packed struct, which the CPU fills, with the tables that describe it to Direct3D; a
 * VertexFormat value selects the matching entry in all of them.
 */
#pragma once
// The four vertex layouts of the dynamic rings. Texture coordinate sets are three floats each.
#include <cstddef>
#include <cstdint>

#include "platform/d3d9/d3d9types.h"

#pragma pack(push, 1)
struct TMeshVertex {
  float Position[3];
  float Normal[3];
  D3DCOLOR Color;
  float Tex0[3];
  float Tex1[3];
};

struct TBumpVertex {
  float Position[3];
  float Normal[3];
  float Tangent[3];
  float Binormal[3];
  D3DCOLOR Color;
  float Tex[4][3];
};

struct TParticleVertex {
  float Position[3];
  float Size;
  D3DCOLOR Color;
  float Tex[4][3];
};

struct TScreenVertex {
  float Position[4]; // x, y, z, rhw
  float Size;
  D3DCOLOR Color;
  float Tex0[3];
  float Tex1[3];
};
#pragma pack(pop)

// Four groups of three floats and a 4-byte colour: 4 x 12 + 4 = 52. Padding would break the
// declared offsets.
static_assert(sizeof(TMeshVertex) == 52);
static_assert(sizeof(TBumpVertex) == 100);
static_assert(sizeof(TParticleVertex) == 68);
static_assert(sizeof(TScreenVertex) == 48);

// These values are array indices, so renumbering them means reordering the tables.
enum VertexFormat { VF_MESH = 0, VF_BUMP = 1, VF_PARTICLE = 2, VF_SCREEN = 3, VF_COUNT = 4 };

extern const D3DVERTEXELEMENT9* const VertexFormatElements[VF_COUNT];
extern const uint32_t VertexFormatStrides[VF_COUNT];
extern const uint32_t VertexFormatInitialCapacity[VF_COUNT];
