#pragma once
// The GL texture and level surfaces behind IDirect3DTexture9 and IDirect3DCubeTexture9.
#include <epoxy/gl.h>

#include <memory>
#include <vector>

#include "platform/d3d9/surface.h"

class TextureStorage {
 public:
  // Checks the creation arguments the way Direct3D does; D3D_OK or D3DERR_INVALIDCALL.
  static HRESULT Validate(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  // Levels 0 asks for the whole chain down to 1 x 1.
  static UINT FullChainLevels(UINT width, UINT height);

  // owner is the texture object whose reference count the level surfaces share; faces is 1 or 6.
  TextureStorage(Device* device, IDirect3DBaseTexture9& owner, DeviceChild& ownerChild, UINT faces, UINT width,
                 UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~TextureStorage();
  TextureStorage(const TextureStorage&) = delete;
  TextureStorage& operator=(const TextureStorage&) = delete;

  IDirect3DBaseTexture9& Interface() const { return owner_; }
  void AddBinding() { ownerChild_.AddBinding(); }
  void ReleaseBinding() { ownerChild_.ReleaseBinding(); }

  bool BelongsTo(const Device* device) const { return device_ == device; }
  GLuint Name() const { return name_; }
  // System-memory and scratch textures are accepted by SetTexture but have no GL texture: a stage holding one
  // samples as a stage without a texture.
  bool Sampleable() const { return name_ != 0; }
  GLenum Target() const { return faces_ == 6 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }
  bool IsCube() const { return faces_ == 6; }
  D3DPOOL Pool() const { return pool_; }
  DWORD Usage() const { return usage_; }
  // Levels the application sees (1 for D3DUSAGE_AUTOGENMIPMAP, whose other levels are generated).
  UINT LevelCount() const;
  // Null when face or level is out of range.
  Surface* Level(UINT face, UINT level) const;

  // Before sampling: regenerates generated levels that are out of date and applies D3DSAMP_MAXMIPLEVEL.
  void PrepareForSampling(DWORD maxMipLevel);
  // Rebuilds the generated levels; textures without D3DUSAGE_AUTOGENMIPMAP keep the levels they were given.
  void GenerateMipmaps();
  // Level 0 was written: generated levels must follow.
  void MarkLevelZeroChanged();

 private:
  Device* const device_;
  IDirect3DBaseTexture9& owner_;
  DeviceChild& ownerChild_;
  const UINT faces_;
  const UINT levels_;
  const DWORD usage_;
  const D3DPOOL pool_;
  GLuint name_ = 0;
  GLint baseLevel_ = 0;
  bool mipsStale_ = false;
  std::vector<std::unique_ptr<Surface>> surfaces_; // face-major: face * levels + level
};

// The storage of one of this device's textures; null for null.
TextureStorage* StorageOf(IDirect3DBaseTexture9* texture);
