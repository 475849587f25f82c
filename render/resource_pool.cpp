/*
 * Owns the materials, textures and shaders in three lists and hands out integer ids, counted
 * separately for each kind. Objects enter through Register with one reference and leave when
 * ReleaseById drops the last one, or all together in Clear. Around a device reset the GPU side is
 * released and rebuilt while objects, ids and counts stay. Shaders can also be held across a
 * reload, so that LoadShader can fall back on a version that still works.
 */
#include "render/resource_pool.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/directory_stack.h"
#include "base/log.h"
#include "platform/system/data_path.h"

#include "platform/system/current_directory.h"
#include "render/renderer.h"
#include "render/shader.h"
#include "render/texture.h"

CResourcePool* g_Pool = nullptr;

// Ids start again at 0, so an id kept from before this call may come to name a different object.
void CResourcePool::Init() {
  Clear();
  NextMaterialId = NextTextureId = NextShaderId = 0;
  Ready = true;
}

// Deletes the objects whatever their reference counts, so pointers obtained from the pool are
// invalid afterwards.
void CResourcePool::Clear() {
  for (CPooledMaterial* material : Materials) delete material;
  Materials.clear();
  for (CTexture* texture : Textures) delete texture;
  Textures.clear();
  for (CShader* shader : Shaders) delete shader;
  Shaders.clear();
  Ready = false;
}

namespace {

// Gives a new object the next id of its kind and the pool's one reference.
template <typename T>
int32_t Register(std::vector<T*>& list, T* object, int32_t& nextId) {
  // Ids of deleted objects are not handed out again before the next Init; until then a stale id
  // finds nothing.
  object->Id = nextId++;
  object->RefCount = 1;
  list.push_back(object);
  return object->Id;
}

// Negative ids give null, so the -1 of a failed load can be passed on to the lookup and release
// methods.
template <typename T>
T* FindById(const std::vector<T*>& list, int32_t id) {
  if (id < 0) return nullptr;
  for (T* object : list)
    if (object->Id == id) return object;
  return nullptr;
}

// Drops one reference; the object dies when none is left.
template <typename T>
void ReleaseById(std::vector<T*>& list, int32_t id) {
  T* object = FindById(list, id);
  if (!object || --object->RefCount > 0) return;
  list.erase(std::find(list.begin(), list.end(), object));
  delete object;
}

// The absolute, symlink-free name of the file an object was loaded from in directory.
std::string SourcePath(const char* directory, const char* file) {
  // Both the data path lookup and the absolute name depend on the current directory, so the path
  // must be complete before PopDir.
  PushDir(directory);
  std::error_code error;
  std::string path = std::filesystem::weakly_canonical(std::filesystem::absolute(ResolveDataPath(file)), error).string();
  PopDir();
  return path;
}

template <typename T>
int ReloadFrom(const std::vector<T*>& list, const std::string& path, int& failed) {
  // The wanted path is made canonical like the objects' own, so spellings through links or ".."
  // compare equal. Loading a file twice makes two textures, hence the search goes on after a
  // match. With two matches of which one fails, the result is 2 and failed is 1.
  std::error_code error;
  const std::string wanted = std::filesystem::weakly_canonical(path, error).string();
  int count = 0;
  failed = 0;
  for (T* object : list) {
    if (!object->FileName || SourcePath(object->Directory, object->FileName) != wanted) continue;
    ++count;
    if (!object->ReloadKeepingLastGood()) ++failed;
  }
  return count;
}

} // namespace

int CResourcePool::ReloadTextures(const std::string& path, int& failed) { return ReloadFrom(Textures, path, failed); }

int CResourcePool::ReloadShaders(const std::string& path, int& failed) { return ReloadFrom(Shaders, path, failed); }

// Takes ownership: a texture without a GPU object is deleted here, and the caller's pointer with
// it.
int32_t CResourcePool::Adopt(CTexture* texture) {
  texture->Valid = texture->Texture != nullptr;
  if (!texture->Valid) {
    delete texture;
    return -1;
  }
  return Register(Textures, texture, NextTextureId);
}

int32_t CResourcePool::AdoptMaterial(CPooledMaterial* material) {
  return Register(Materials, material, NextMaterialId);
}

void CResourcePool::ReleaseMaterial(int32_t id) { ReleaseById(Materials, id); }

CPooledMaterial* CResourcePool::FindMaterial(int32_t id) const { return FindById(Materials, id); }

int32_t CResourcePool::LoadTexture(const char* file, int flags) {
  if (!file) return -1;
  CTexture* texture = new CTexture();
  // The directory is kept beside the name because a later reload may run from another current
  // directory.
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
  // Direct3D 9 does not allow dynamic, render target or depth usage in the managed pool, so just
  // plain textures go there. The system memory flag takes precedence over both.
  if (flags & kTextureSystemMemory)
    texture->MemoryPool = D3DPOOL_SYSTEMMEM;
  else
    texture->MemoryPool = texture->Usage == 0 ? D3DPOOL_MANAGED : D3DPOOL_DEFAULT;
  texture->CreateGpuObject();
  return Adopt(texture);
}

void CResourcePool::ReleaseTexture(int32_t id) { ReleaseById(Textures, id); }

CTexture* CResourcePool::GetTexture(int32_t id) const { return FindById(Textures, id); }

int32_t CResourcePool::LoadShader(const char* file) {
  CShader* shader = new CShader();
  if (shader->Load(file)) return Register(Shaders, shader, NextShaderId);
  delete shader;
  if (!file || HeldShaders.empty()) return -1;
  char directory[4096];
  const std::string path = SourcePath(GetCurrentDirectoryA(sizeof directory, directory) ? directory : ".", file);
  for (int32_t id : HeldShaders) {
    CShader* held = FindById(Shaders, id);
    // A held shader that is not loaded itself cannot stand in for the failed one.
    if (!held || !held->Loaded || !held->FileName || SourcePath(held->Directory, held->FileName) != path) continue;
    // This reference belongs to the caller, who releases the id like that of a fresh load.
    ++held->RefCount;
    LogPrint("WAR: %s does not load; the last good version of it keeps drawing\n", file);
    return held->Id;
  }
  return -1;
}

// Call this before the old users release their shaders. A count of 1 becomes 2 here, 1 after the
// old user's release, 2 if a failed load falls back on it, and 1 again after ReleaseHeldShaders,
// so it lives on; without the fallback it reaches 0 and is deleted.
void CResourcePool::HoldShaders() {
  for (CShader* shader : Shaders) {
    ++shader->RefCount;
    HeldShaders.push_back(shader->Id);
  }
}

void CResourcePool::ReleaseHeldShaders() {
  std::vector<int32_t> held;
  held.swap(HeldShaders);
  for (int32_t id : held) ReleaseShader(id);
}

void CResourcePool::ReleaseShader(int32_t id) { ReleaseById(Shaders, id); }

CShader* CResourcePool::GetShader(int32_t id) const { return FindById(Shaders, id); }

// A negative id empties the stage, while an unknown id leaves the stage's previous texture bound.
void CResourcePool::BindTexture(int32_t id, int stage) {
  if (id < 0) {
    g_Renderer.Device->SetTexture(stage, nullptr);
    return;
  }
  if (CTexture* texture = GetTexture(id)) texture->Bind(stage);
}

void CResourcePool::ReleaseDeviceResources() {
  for (CShader* shader : Shaders) shader->ReleaseGpuObjects();
  for (CTexture* texture : Textures) texture->ReleaseGpuObject();
}

void CResourcePool::RestoreDeviceResources() {
  // A shader that fails to reload stays in the pool under its id, with Loaded false.
  for (CShader* shader : Shaders) shader->Loaded = shader->Reload();
  for (CTexture* texture : Textures) texture->CreateGpuObject();
}
