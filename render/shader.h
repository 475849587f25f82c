#pragma once
// A "shader" of the engine: a render-state definition file (kind 0) or a Direct3D effect file (kind 1),
// drawn as n = Begin(t); BeginPass(i) ... EndPass() for each pass; End().
#include <cstdint>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx9/d3dx9effect.h"

struct TParamBinding {
  int32_t ConstantIndex; // shader-constant index, -1 when not bound
  D3DXHANDLE Handle;
};

constexpr int kMaxTechniques = 16;

class CShader {
 public:
  CShader() = default;
  ~CShader() { Destroy(); }
  CShader(const CShader&) = delete;
  CShader& operator=(const CShader&) = delete;

  bool Load(const char* file);
  // Loads FileName again from Directory: a render-state file first, an effect file second.
  bool Reload();
  // Loads the file again beside the shader in use and takes its place only when it loaded: a file that fails
  // leaves the last good shader drawing.
  bool ReloadKeepingLastGood();
  void ReleaseGpuObjects();
  void Destroy();
  // Number of passes of technique t; 0 when nothing can be drawn.
  int Begin(int technique);
  void BeginPass(int pass);
  void EndPass();
  void End();
  bool HasNoVertexShader();
  bool LoadStateFile(const char* path);
  bool LoadEffectFile(const char* path);
  void WarnOfUnsetSamplerTextures(const char* path);

  bool Loaded = false;
  int32_t Id = -1;
  int32_t Kind = 0;
  int32_t RefCount = 0;
  int32_t TechniqueCount = 0;
  D3DXHANDLE Techniques[kMaxTechniques] = {};
  char TechniqueNames[kMaxTechniques][32] = {};
  char Directory[260] = {};
  char* FileName = nullptr;
  IDirect3DStateBlock9* StateBlock = nullptr;
  IDirect3DVertexShader9* VertexShader = nullptr;
  IDirect3DPixelShader9* PixelShader = nullptr;
  ID3DXEffect* Effect = nullptr;
  int32_t ParamCount = 0;
  TParamBinding* Params = nullptr;
};
