// tegula: draws a layer as a grid of tiles, each showing its own part of the image. As "Intens" rises the tiles
// shrink towards their centres one after another, in an order fixed by a random value per tile, and the
// picture breaks up into a mosaic. "Size" sets the grid (8 x 6 tiles at 0 up to 32 x 24 at 1), "Type" which
// sides shrink, and "Alpha" fades a tile as it shrinks.
//
// Built against the engine's public plug-in header alone; links only the C run-time. Build it out of tree with
//   c++ -shared -O2 $(pkg-config --cflags vexa-plugin) tegula.cpp -o tegula.so
#include <cstdlib>

#include "plugin-api/filter_plugin.h"

namespace {

constexpr int kMaxTiles = 768; // 32 x 24, the grid at "Size" 1
constexpr int kVerticesPerTile = 6;
constexpr int kCapacity = kMaxTiles * kVerticesPerTile;

enum { VAR_TYPE = 0, VAR_INTENS = 1, VAR_SIZE = 2, VAR_ALPHA = 3 };
enum { STRETCH_WH = 0, STRETCH_W = 1, STRETCH_H = 2 };

const TVar kVars[] = {
    {VAR_COMBO_BOX, VAR_TYPE, "Type", 0, {}, 3, {"Stretch WH", "Stretch W", "Stretch H"}},
    {VAR_SLIDER, VAR_INTENS, "Intens", 0, {}, 0, {}},
    {VAR_SLIDER, VAR_SIZE, "Size", 0, {}, 0, {}},
    {VAR_CHECK_BOX, VAR_ALPHA, "Alpha", 0, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

// Pre-transformed: x, y in pixels, z = 0, rhw = 1.
struct TMosaicVertex {
  float X, Y, Z, Rhw;
  D3DCOLOR Color;
  float U, V, W;
  float Unused[3]; // texture coordinate set 1, not written
};
static_assert(sizeof(TMosaicVertex) == 44, "the mosaic vertex is 44 bytes");

const D3DVERTEXELEMENT9 kMosaicElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
    {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
    {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
    D3DDECL_END(),
};

struct TMosaicMesh {
  bool Ready; // both objects below exist
  int32_t Capacity;
  IDirect3DDevice9* Device;
  IDirect3DVertexBuffer9* VertexBuffer;
  IDirect3DVertexDeclaration9* Declaration;
};

struct TMosaic {
  void* Host;
  TMosaicMesh* Mesh;
  float Random[kMaxTiles]; // one value in [0, 1] per tile
  float Intens;
  float Size;
  int32_t Type;
  bool Alpha;
  int32_t Cols, Rows, Cells;
  float InvCols, InvRows;
  float CellW, CellH, HalfW, HalfH; // set at each draw
};

// The host passes the same callback to every instance.
TFilterHostCallback HostCallback;

// A failure leaves the mesh not ready; the filter still works, it just draws nothing.
TMosaicMesh* CreateMesh(IDirect3DDevice9* device) {
  TMosaicMesh* mesh = static_cast<TMosaicMesh*>(calloc(1, sizeof(TMosaicMesh)));
  if (!mesh) return nullptr;
  mesh->Capacity = kCapacity;
  mesh->Device = device;
  if (!device) return mesh;
  if (FAILED(device->CreateVertexBuffer(kCapacity * sizeof(TMosaicVertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0,
                                        D3DPOOL_DEFAULT, &mesh->VertexBuffer, nullptr)))
    return mesh;
  mesh->Ready = SUCCEEDED(device->CreateVertexDeclaration(kMosaicElements, &mesh->Declaration));
  return mesh;
}

void ReleaseMesh(TMosaicMesh* mesh) {
  if (!mesh) return;
  if (mesh->VertexBuffer) mesh->VertexBuffer->Release();
  if (mesh->Declaration) mesh->Declaration->Release();
  free(mesh);
}

// The grid for the current size, with a new random order of the tiles.
void BuildGrid(TMosaic* mosaic) {
  mosaic->Cols = 8 + static_cast<int32_t>(24 * mosaic->Size);
  mosaic->Rows = 6 + static_cast<int32_t>(18 * mosaic->Size);
  mosaic->InvCols = 1.0f / mosaic->Cols;
  mosaic->InvRows = 1.0f / mosaic->Rows;
  mosaic->Cells = mosaic->Cols * mosaic->Rows;
  const float randMax = static_cast<float>(RAND_MAX); // 2^31 - 1 rounds to 2^31, as the division always took it
  for (int32_t i = 0; i < mosaic->Cells; ++i) mosaic->Random[i] = static_cast<float>(rand()) / randMax;
}

// Full size until "Intens" reaches 0.7 r, then shrinking linearly to nothing over the next 0.3.
float TileScale(float intens, float r) {
  if (0.7f * r >= intens) return 1.0f;
  const float t = 0.3f + 0.7f * r;
  return intens > t ? 0.0f : (t - intens) * 3.3333333f;
}

void WriteTile(const TMosaic* mosaic, const TFilterDrawInfo* info, int32_t col, int32_t row, TMosaicVertex* out) {
  const float s = TileScale(mosaic->Intens, mosaic->Random[row * mosaic->Cols + col]);
  const D3DCOLOR color = mosaic->Alpha ? static_cast<D3DCOLOR>(s * 255) << 24 | 0x00FFFFFF : 0xFFFFFFFF;
  const float cx = col * mosaic->CellW + mosaic->HalfW, cy = row * mosaic->CellH + mosaic->HalfH;
  const float halfW = mosaic->Type == STRETCH_H ? mosaic->HalfW : s * mosaic->HalfW;
  const float halfH = mosaic->Type == STRETCH_W ? mosaic->HalfH : s * mosaic->HalfH;
  // Direct3D puts pixel centres on integers: the half-pixel shift lands texel centres on pixel centres.
  const float left = cx - halfW - 0.5f, right = cx + halfW - 0.5f;
  const float top = cy - halfH - 0.5f, bottom = cy + halfH - 0.5f;
  // The shrunken quad still shows the whole tile's part of the image.
  const float u0 = (cx - mosaic->HalfW) / info->Right, u1 = (cx + mosaic->HalfW) / info->Right;
  const float v0 = (cy - mosaic->HalfH) / info->Bottom, v1 = (cy + mosaic->HalfH) / info->Bottom;
  const TMosaicVertex topLeft = {left, top, 0, 1, color, u0, v0, 0, {}};
  const TMosaicVertex topRight = {right, top, 0, 1, color, u1, v0, 0, {}};
  const TMosaicVertex bottomRight = {right, bottom, 0, 1, color, u1, v1, 0, {}};
  const TMosaicVertex bottomLeft = {left, bottom, 0, 1, color, u0, v1, 0, {}};
  out[0] = topLeft;
  out[1] = topRight;
  out[2] = bottomRight;
  out[3] = topLeft;
  out[4] = bottomRight;
  out[5] = bottomLeft;
}

float Clamp01(float value) { return value > 0 ? (value < 1 ? value : 1) : 0; }

} // namespace

int32_t Filter_Init(int32_t version, void* host, TFilterHostCallback callback, IDirect3DDevice9* device, int32_t,
                    const char* const*, const char* const*, void** instance) {
  if (version != FILTER_PLUGIN_VERSION) return -1;
  if (!instance) return 1;
  HostCallback = callback;
  TMosaic* mosaic = static_cast<TMosaic*>(calloc(1, sizeof(TMosaic)));
  if (!mosaic) return 2;
  mosaic->Type = STRETCH_WH;
  mosaic->Intens = 0;
  mosaic->Size = 0.2f;
  mosaic->Alpha = false;
  mosaic->Mesh = CreateMesh(device);
  mosaic->Host = host;
  BuildGrid(mosaic);
  *instance = mosaic;
  return 0;
}

void Filter_End(void* instance) {
  TMosaic* mosaic = static_cast<TMosaic*>(instance);
  if (!mosaic) return;
  ReleaseMesh(mosaic->Mesh);
  free(mosaic);
}

void Filter_Run(void*, float) {}

void Filter_Draw(void* instance, const TFilterDrawInfo* info) {
  TMosaic* mosaic = static_cast<TMosaic*>(instance);
  if (!mosaic || !info || !mosaic->Mesh || !mosaic->Mesh->Ready) return;
  TMosaicMesh* mesh = mosaic->Mesh;
  IDirect3DDevice9* device = mesh->Device;
  mosaic->CellW = info->Right * mosaic->InvCols;
  mosaic->CellH = info->Bottom * mosaic->InvRows;
  mosaic->HalfW = mosaic->CellW * 0.5f;
  mosaic->HalfH = mosaic->CellH * 0.5f;

  device->SetTexture(0, info->Texture);
  if (HostCallback) HostCallback(mosaic->Host);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

  void* data = nullptr;
  const UINT bytes = mosaic->Cells * kVerticesPerTile * sizeof(TMosaicVertex);
  if (FAILED(mesh->VertexBuffer->Lock(0, bytes, &data, D3DLOCK_DISCARD))) return;
  TMosaicVertex* out = static_cast<TMosaicVertex*>(data);
  for (int32_t row = 0; row < mosaic->Rows; ++row)
    for (int32_t col = 0; col < mosaic->Cols; ++col, out += kVerticesPerTile) WriteTile(mosaic, info, col, row, out);
  mesh->VertexBuffer->Unlock();
  device->SetVertexDeclaration(mesh->Declaration);
  device->SetStreamSource(0, mesh->VertexBuffer, 0, sizeof(TMosaicVertex));
  device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, mosaic->Cells * 2);
}

void Filter_SetVar(void* instance, int32_t var, const void* value) {
  TMosaic* mosaic = static_cast<TMosaic*>(instance);
  if (!mosaic || !value) return;
  switch (var) {
  case VAR_TYPE: {
    const int32_t type = *static_cast<const int32_t*>(value);
    // The combo box offers three types; anything else stretches both sides.
    mosaic->Type = type >= STRETCH_WH && type <= STRETCH_H ? type : STRETCH_WH;
    break;
  }
  case VAR_INTENS:
    mosaic->Intens = *static_cast<const float*>(value);
    break;
  case VAR_SIZE:
    // The grid must stay within the 768 tiles the random table and the vertex buffer hold.
    mosaic->Size = Clamp01(*static_cast<const float*>(value));
    BuildGrid(mosaic);
    break;
  case VAR_ALPHA:
    mosaic->Alpha = *static_cast<const uint8_t*>(value) != 0;
    break;
  default:
    break;
  }
}

const void* Filter_GetVar(void* instance, int32_t var) {
  TMosaic* mosaic = static_cast<TMosaic*>(instance);
  if (!mosaic) return nullptr;
  switch (var) {
  case VAR_TYPE:
    return &mosaic->Type;
  case VAR_INTENS:
    return &mosaic->Intens;
  case VAR_SIZE:
    return &mosaic->Size;
  case VAR_ALPHA:
    return &mosaic->Alpha;
  default:
    return nullptr;
  }
}

const TVar* Filter_GetVars(void*) { return kVars; }
