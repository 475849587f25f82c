/*
 * Joins the Direct3D texture interface to a single-face TextureStorage, which holds the levels and
 * the GL texture.
 */
#pragma once
// IDirect3DTexture9.
#include "platform/d3d9/texture_storage.h"

class Texture final : public DeviceObject<IDirect3DTexture9> {
 public:
  // The object is passed twice, as interface and as device child, because its levels forward
  // reference counts to one and bindings to the other. Arguments must already satisfy
  // TextureStorage::Validate.
  Texture(Device* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : DeviceObject(device), storage_(device, *this, *this, 1, width, height, levels, usage, format, pool) {}

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD GetLevelCount() override { return storage_.LevelCount(); }
  void GenerateMipSubLevels() override { storage_.GenerateMipmaps(); }
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) override;
  HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect(UINT Level) override;

  TextureStorage& Storage() { return storage_; }

 private:
  TextureStorage storage_;
};
