#pragma once
// A pooled texture: an image loaded from a file or a created (render-target, dynamic or system-memory) one.
// It remembers how it was made so its GPU object can be released and made again under the same id.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

struct TLockedRect {
  int32_t Width, Height;
  int32_t Pitch;
  void* Bits;
};

// File-texture flags a material sets from its definition: "glow" (kept, read by nothing), and the
// sphere-map coordinates from vertex normals ("envmap") or from face normals ("envmapflat").
constexpr int kTextureGlow = 1;
constexpr int kTextureEnvMap = 2;
constexpr int kTextureEnvMapFlat = 4;

// Created-texture flag: a system-memory copy target (for reading the GPU's pictures back).
constexpr int kTextureSystemMemory = 0x10;

class CTexture {
 public:
  CTexture() = default;
  ~CTexture();
  CTexture(const CTexture&) = delete;
  CTexture& operator=(const CTexture&) = delete;

  bool Lock(TLockedRect* out);
  bool Unlock();
  void Bind(int stage);
  void CreateGpuObject();
  void ReleaseGpuObject();
  // Loads the image file again and takes the new picture only when it loaded; false keeps the old one.
  bool ReloadKeepingLastGood();

  bool Valid = false;
  int32_t Id = -1;
  bool Locked = false;
  char Directory[260] = {};
  char* FileName = nullptr;
  int32_t RefCount = 0;
  int32_t Width = 0, Height = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  bool Dynamic = false;
  uint32_t Usage = 0;
  D3DPOOL MemoryPool = D3DPOOL_DEFAULT;
  int32_t Flags = 0;
  IDirect3DTexture9* Texture = nullptr;
  IDirect3DSurface9* Surface = nullptr;

 private:
  void CreateFromFile();
  void CreateEmpty();
};
