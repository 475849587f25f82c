#pragma once
// Everything a Direct3D 9 device remembers between calls: the shadow of the device's state. The device keeps one;
// a state block keeps one more, together with the record of which entries it holds.
#include <bitset>
#include <map>
#include <set>

#include "platform/d3d9/index_buffer.h"
#include "platform/d3d9/shader.h"
#include "platform/d3d9/texture_storage.h"
#include "platform/d3d9/vertex_buffer.h"
#include "platform/d3d9/vertex_declaration.h"

constexpr int kMaxTextureStages = 8;
// Pixel samplers 0..15, then the four vertex samplers (D3DVERTEXTEXTURESAMPLER0..3) at 16..19.
constexpr int kMaxSamplers = 20;
constexpr int kMaxStreams = 16;
constexpr int kRenderStateCount = D3DRS_BLENDOPALPHA + 1;
constexpr int kStageStateCount = D3DTSS_CONSTANT + 1;
constexpr int kSamplerStateCount = D3DSAMP_DMAPOFFSET + 1;
constexpr int kTransformCount = 512; // D3DTS_WORLDMATRIX(255) is the last
constexpr int kFloatRegisters = 256;
constexpr int kIntRegisters = 16;
constexpr int kBoolRegisters = 16;

// Sampler number (0..15, D3DVERTEXTEXTURESAMPLER0..3) to an index into the sampler arrays; -1 when invalid.
int SamplerIndex(DWORD sampler);

struct StreamSource {
  Binding<VertexBuffer> Buffer;
  UINT Offset = 0;
  UINT Stride = 0;
  bool operator==(const StreamSource& o) const {
    return Buffer == o.Buffer && Offset == o.Offset && Stride == o.Stride;
  }
};

struct LightSlot {
  D3DLIGHT9 Light{};
  BOOL Enabled = FALSE;
};

struct ShaderConstants {
  float Float[kFloatRegisters][4] = {};
  int Int[kIntRegisters][4] = {};
  // Stored as one int per register padded to ivec4, which is the layout of a std140 int array.
  int Bool[kBoolRegisters][4] = {};
};

struct DeviceState {
  DWORD RenderStates[kRenderStateCount] = {};
  DWORD StageStates[kMaxTextureStages][kStageStateCount] = {};
  DWORD SamplerStates[kMaxSamplers][kSamplerStateCount] = {};
  Binding<TextureStorage> Textures[kMaxSamplers];
  D3DMATRIX Transforms[kTransformCount];
  D3DVIEWPORT9 Viewport{};
  RECT ScissorRect{};
  D3DMATERIAL9 Material{};
  std::map<DWORD, LightSlot> Lights;
  StreamSource Streams[kMaxStreams];
  Binding<IndexBuffer> Indices;
  Binding<VertexDeclaration> Declaration;
  DWORD FVF = 0;
  Binding<VertexShader> VertexShaderObject;
  Binding<PixelShader> PixelShaderObject;
  ShaderConstants VertexConstants;
  ShaderConstants PixelConstants;

  // The values of a freshly created device whose back buffer is width x height.
  void SetDefaults(UINT width, UINT height, bool autoDepthStencil);
};

// Which entries of a DeviceState a state block holds.
struct StateMask {
  std::bitset<kRenderStateCount> RenderStates;
  std::bitset<kStageStateCount> StageStates[kMaxTextureStages];
  std::bitset<kSamplerStateCount> SamplerStates[kMaxSamplers];
  std::bitset<kMaxSamplers> Textures;
  std::bitset<kTransformCount> Transforms;
  bool Viewport = false, ScissorRect = false, Material = false;
  std::set<DWORD> Lights;       // lights whose D3DLIGHT9 is held
  std::set<DWORD> LightEnables; // lights whose enable flag is held
  std::bitset<kMaxStreams> Streams;
  bool Indices = false, Declaration = false, VertexShader = false, PixelShader = false;
  std::bitset<kFloatRegisters> VertexFloat, PixelFloat;
  std::bitset<kIntRegisters> VertexInt, PixelInt;
  std::bitset<kBoolRegisters> VertexBool, PixelBool;

  // Everything of D3DSBT_ALL, D3DSBT_PIXELSTATE or D3DSBT_VERTEXSTATE for the lights in `lights`.
  void SetType(D3DSTATEBLOCKTYPE type, const std::map<DWORD, LightSlot>& lights);
};
