#include "render/resource_pool.h"

#include <algorithm>
#include <cstring>

#include "platform/system/current_directory.h"
#include "render/renderer.h"
#include "render/texture.h"

CResourcePool* g_Pool = nullptr;

void CResourcePool::Init() {
  Clear();
  NextMaterialId = NextTextureId = NextShaderId = 0;
  Ready = true;
}

void CResourcePool::Clear() {
  for (CTexture* texture : Textures) delete texture;
  Textures.clear();
  Ready = false;
}

int32_t CResourcePool::Adopt(CTexture* texture) {
  texture->Valid = texture->Texture != nullptr;
  if (!texture->Valid) {
    delete texture;
    return -1;
  }
  texture->Id = NextTextureId++;
  texture->RefCount = 1;
  Textures.push_back(texture);
  return texture->Id;
}

int32_t CResourcePool::LoadTexture(const char* file, int flags) {
  if (!file) return -1;
  CTexture* texture = new CTexture();
  GetCurrentDirectoryA(sizeof texture->Directory, texture->Directory);
  texture->FileName = new char[std::strlen(file) + 1];
  std::strcpy(texture->FileName, file);
  texture->Flags = flags;
  texture->CreateGpuObject();
  return Adopt(texture);
}

int32_t CResourcePool::CreateTexture(int width, int height, D3DFORMAT format, bool dynamic, bool renderTarget,
                                     bool depthStencil, int flags) {
  CTexture* texture = new CTexture();
  texture->Width = width;
  texture->Height = height;
  texture->Format = format;
  texture->Dynamic = dynamic;
  texture->Flags = flags;
  texture->Usage = (dynamic ? D3DUSAGE_DYNAMIC : 0) | (renderTarget ? D3DUSAGE_RENDERTARGET : 0) |
                   (depthStencil ? D3DUSAGE_DEPTHSTENCIL : 0);
  if (flags & kTextureSystemMemory)
    texture->MemoryPool = D3DPOOL_SYSTEMMEM;
  else
    texture->MemoryPool = texture->Usage == 0 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  texture->CreateGpuObject();
  return Adopt(texture);
}

void CResourcePool::ReleaseTexture(int32_t id) {
  auto it = std::find_if(Textures.begin(), Textures.end(), [id](CTexture* t) { return t->Id == id; });
  if (id < 0 || it == Textures.end()) return;
  CTexture* texture = *it;
  if (--texture->RefCount > 0) return;
  Textures.erase(it);
  delete texture;
}

CTexture* CResourcePool::GetTexture(int32_t id) const {
  if (id < 0) return nullptr;
  for (CTexture* texture : Textures)
    if (texture->Id == id) return texture;
  return nullptr;
}

void CResourcePool::BindTexture(int32_t id, int stage) {
  if (id < 0) {
    g_Renderer.Device->SetTexture(stage, nullptr);
    return;
  }
  if (CTexture* texture = GetTexture(id)) texture->Bind(stage);
}

void CResourcePool::ReleaseDeviceResources() {
  for (CTexture* texture : Textures) texture->ReleaseGpuObject();
}

void CResourcePool::RestoreDeviceResources() {
  for (CTexture* texture : Textures) texture->CreateGpuObject();
}
