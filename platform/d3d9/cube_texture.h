/*
 * Adapts the cube texture interface to a TextureStorage, which holds the surfaces of the six
 * faces. Level count and mipmap calls go to the storage itself, while locks and descriptions go
 * through the surface of one face and level.
 */
#pragma once
// IDirect3DCubeTexture9: six square faces, each with its own chain of levels.
#include "platform/d3d9/texture_storage.h"

class CubeTexture final : public DeviceObject<IDirect3DCubeTexture9> {
 public:
  // The storage receives this object before its construction has finished, so its constructor must
  // not call methods here that use storage_.
  CubeTexture(Device* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : DeviceObject(device),
        storage_(device, *this, *this, 6, edgeLength, edgeLength, levels, usage, format, pool) {}

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_CUBETEXTURE; }
  DWORD GetLevelCount() override { return storage_.LevelCount(); }
  void GenerateMipSubLevels() override { storage_.GenerateMipmaps(); }
  HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) override;
  HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) override;
  HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                   DWORD Flags) override;
  HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) override;

  TextureStorage& Storage() { return storage_; }

 private:
  TextureStorage storage_;
};
