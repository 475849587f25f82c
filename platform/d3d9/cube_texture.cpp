/*
 * Finds the surface for a face and level in the storage and forwards the call to it; a lookup that
 * gives null becomes D3DERR_INVALIDCALL.
 */
#include "platform/d3d9/cube_texture.h"

HRESULT CubeTexture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  // Face 0 answers for all six, since they are created with one edge length and level count.
  Surface* level = storage_.Level(0, Level);
  if (!level) return D3DERR_INVALIDCALL;
  return level->GetDesc(pDesc);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) {
  Surface* level = storage_.Level(FaceType, Level);
  if (!level || !ppCubeMapSurface) return D3DERR_INVALIDCALL;
  // The reference the caller must release.
  level->AddRef();
  *ppCubeMapSurface = level;
  return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                              DWORD Flags) {
  Surface* level = storage_.Level(FaceType, Level);
  if (!level) return D3DERR_INVALIDCALL;
  return level->LockRect(pLockedRect, pRect, Flags);
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) {
  Surface* level = storage_.Level(FaceType, Level);
  if (!level) return D3DERR_INVALIDCALL;
  return level->UnlockRect();
}
