#pragma once
// The "code buffer" of a translated HLSL shader: what D3DXCompileShaderFromFileA and effect passes produce and
// what IDirect3DDevice9::CreateVertexShader / CreatePixelShader accept (as the DWORD stream of SerializeShaderCode).
//
// Contract between translator (platform/d3dx9) and device (platform/d3d9):
// - Glsl is a complete GLSL 330 core shader.
// - Vertex attributes are named "d3d_in_<USAGE><index>" (e.g. d3d_in_POSITION0, d3d_in_TEXCOORD1) and listed
//   in Inputs of a vertex shader; the device binds them to the vertex declaration's elements by semantic.
// - Values passed from vertex to pixel stage are named "d3d_<USAGE><index>" (e.g. d3d_TEXCOORD0, d3d_COLOR0),
//   listed in Outputs (vertex) and Inputs (pixel). A pixel input the vertex stage does not write reads 0: the
//   device supplies it when linking. The fixed-function stages use the same names.
// - A vertex shader writes gl_Position in Direct3D clip space (z in [0, w], y up); the device appends its own
//   fix-up (half-pixel offset, y-flip of render targets, GL depth range).
// - Float constants: a uniform block named by FloatBlock whose memory is exactly the register file
//   c0..c(FloatRegisters-1) as float4 each (std140, register N at byte offset 16 * N). Likewise IntBlock for i#
//   registers (ivec4) and BoolBlock for b# registers (one int per register, padded to ivec4). Empty name: none.
//   The vertex and pixel stages name their blocks differently and give each block an instance name: members of
//   blocks without one share a single namespace across the linked program.
// - Samplers: each sampler uniform is bound to the texture of its Direct3D sampler stage; a vertex shader's
//   samplers name stages D3DVERTEXTEXTURESAMPLER0 + n.
// - The HLSL translator declares every vertex input and varying as a vec4 (a Direct3D 9 register) and writes
//   pixel outputs as "layout(location = n) out vec4 d3d_out_COLOR<n>".
#include <string>
#include <vector>

#include "platform/system/win_types.h"

struct ShaderVarying {
  BYTE Usage;      // D3DDECLUSAGE_*
  BYTE UsageIndex; //
  std::string Name;
};

struct ShaderSampler {
  std::string Name; // GLSL sampler uniform
  UINT Stage;       // Direct3D sampler register s#
  DWORD Type;       // D3DSAMPLER_TEXTURE_TYPE: D3DSTT_2D, D3DSTT_CUBE, D3DSTT_VOLUME
};

struct ShaderCode {
  bool Pixel = false; // false: vertex shader
  // A vertex shader of vs_1_x or vs_2_x: Direct3D clamps its colour outputs to 0..1 before the pixel stage.
  bool SaturatedColors = false;
  std::string Glsl;
  std::vector<ShaderVarying> Inputs;
  std::vector<ShaderVarying> Outputs;
  std::string FloatBlock;
  UINT FloatRegisters = 0;
  std::string IntBlock;
  UINT IntRegisters = 0;
  std::string BoolBlock;
  UINT BoolRegisters = 0;
  std::vector<ShaderSampler> Samplers;
};

// DWORD stream starting with a magic word and its own length, so a stream of another kind is rejected.
std::vector<DWORD> SerializeShaderCode(const ShaderCode& code);
bool ParseShaderCode(const DWORD* function, ShaderCode& code);
// Number of DWORDs of a serialized stream (0 when it is not one).
UINT ShaderCodeSize(const DWORD* function);

// The D3DDECLUSAGE_* whose semantic name ("POSITION", "TEXCOORD") begins `text`: returns the text after the
// name, null when no usage name begins it.
const char* ReadUsageName(const char* text, BYTE& usage);
