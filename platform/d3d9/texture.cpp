/*
 * Forwards each per-level call to the matching surface of face 0 in the storage, which returns
 * null for a level out of range.
 */
#include "platform/d3d9/texture.h"

HRESULT Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  Surface* level = storage_.Level(0, Level);
  if (!level) return D3DERR_INVALIDCALL;
  return level->GetDesc(pDesc);
}

HRESULT Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) {
  Surface* level = storage_.Level(0, Level);
  if (!level || !ppSurfaceLevel) return D3DERR_INVALIDCALL;
  // The reference lands on this texture, since a level forwards its counting to its container.
  level->AddRef();
  *ppSurfaceLevel = level;
  return D3D_OK;
}

HRESULT Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  Surface* level = storage_.Level(0, Level);
  if (!level) return D3DERR_INVALIDCALL;
  return level->LockRect(pLockedRect, pRect, Flags);
}

HRESULT Texture::UnlockRect(UINT Level) {
  Surface* level = storage_.Level(0, Level);
  if (!level) return D3DERR_INVALIDCALL;
  return level->UnlockRect();
}
