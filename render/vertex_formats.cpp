/*
 * Tells Direct3D where each field of the packed vertex structs lies, and gathers the declarations,
 * strides and starting capacities into tables indexed by VertexFormat. The byte offsets are
 * written by hand, so a field moved or resized in a struct must be changed here too, while the
 * strides follow through sizeof.
 */
#include "render/vertex_formats.h"

namespace {

constexpr BYTE F1 = D3DDECLTYPE_FLOAT1, F3 = D3DDECLTYPE_FLOAT3, F4 = D3DDECLTYPE_FLOAT4, C = D3DDECLTYPE_D3DCOLOR;
constexpr BYTE M = D3DDECLMETHOD_DEFAULT;

// The colour takes 4 bytes, so the first coordinate set starts at 24 + 4 = 28 and the second ends
// at 40 + 12 = 52, the stride.
const D3DVERTEXELEMENT9 kMesh[] = {
    {0, 0, F3, M, D3DDECLUSAGE_POSITION, 0}, {0, 12, F3, M, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, C, M, D3DDECLUSAGE_COLOR, 0},    {0, 28, F3, M, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 40, F3, M, D3DDECLUSAGE_TEXCOORD, 1}, D3DDECL_END()};

const D3DVERTEXELEMENT9 kBump[] = {
    {0, 0, F3, M, D3DDECLUSAGE_POSITION, 0},  {0, 12, F3, M, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, F3, M, D3DDECLUSAGE_TANGENT, 0},  {0, 36, F3, M, D3DDECLUSAGE_BINORMAL, 0},
    {0, 48, C, M, D3DDECLUSAGE_COLOR, 0},     {0, 52, F3, M, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 64, F3, M, D3DDECLUSAGE_TEXCOORD, 1}, {0, 76, F3, M, D3DDECLUSAGE_TEXCOORD, 2},
    {0, 88, F3, M, D3DDECLUSAGE_TEXCOORD, 3}, D3DDECL_END()};

const D3DVERTEXELEMENT9 kParticle[] = {
    {0, 0, F3, M, D3DDECLUSAGE_POSITION, 0},  {0, 12, F1, M, D3DDECLUSAGE_PSIZE, 0},
    {0, 16, C, M, D3DDECLUSAGE_COLOR, 0},     {0, 20, F3, M, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, F3, M, D3DDECLUSAGE_TEXCOORD, 1}, {0, 44, F3, M, D3DDECLUSAGE_TEXCOORD, 2},
    {0, 56, F3, M, D3DDECLUSAGE_TEXCOORD, 3}, D3DDECL_END()};

// POSITIONT marks positions as already transformed, so Direct3D skips vertex processing for them.
const D3DVERTEXELEMENT9 kScreen[] = {
    {0, 0, F4, M, D3DDECLUSAGE_POSITIONT, 0}, {0, 16, F1, M, D3DDECLUSAGE_PSIZE, 0},
    {0, 20, C, M, D3DDECLUSAGE_COLOR, 0},     {0, 24, F3, M, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 36, F3, M, D3DDECLUSAGE_TEXCOORD, 1}, D3DDECL_END()};

} // namespace

// The entries must stand in the order of the VertexFormat values.
const D3DVERTEXELEMENT9* const VertexFormatElements[VF_COUNT] = {kMesh, kBump, kParticle, kScreen};
const uint32_t VertexFormatStrides[VF_COUNT] = {sizeof(TMeshVertex), sizeof(TBumpVertex), sizeof(TParticleVertex),
                                                sizeof(TScreenVertex)};
const uint32_t VertexFormatInitialCapacity[VF_COUNT] = {50000, 50000, 1000, 5000};
