#pragma once
// Owner of every GPU resource that outlives a frame. Everyone else holds integer ids, never reused, with -1
// meaning none; reference counts decide when an object dies.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9types.h"

class CTexture;
class CShader;

// What the pool needs of a material. The material itself (scene/material.h) lives with the scenes, above
// the renderer, and derives from this; the pool only counts references and destroys it.
class CPooledMaterial {
 public:
  virtual ~CPooledMaterial() = default;
  int32_t Id = -1;
  int32_t RefCount = 0;
};

class CResourcePool {
 public:
  ~CResourcePool() { Clear(); }

  void Init();
  // Destroys everything regardless of reference counts.
  void Clear();

  // Makes a TMaterial (a CPooledMaterial with bool Load(const char* file)) from the file: its id, or -1 when
  // it does not load.
  template <typename TMaterial>
  int32_t AddMaterial(const char* file) {
    TMaterial* material = new TMaterial();
    if (!material->Load(file)) {
      delete material;
      return -1;
    }
    return AdoptMaterial(material);
  }
  void ReleaseMaterial(int32_t id);
  // The material of that id as the type it was made as, or null.
  template <typename TMaterial>
  TMaterial* GetMaterial(int32_t id) const {
    return static_cast<TMaterial*>(FindMaterial(id));
  }

  int32_t LoadTexture(const char* file, int flags);
  int32_t CreateTexture(int width, int height, D3DFORMAT format, bool dynamic, bool renderTarget, bool depthStencil,
                        int flags);
  void ReleaseTexture(int32_t id);
  CTexture* GetTexture(int32_t id) const;
  // id < 0 clears the stage; an id that names no texture changes nothing.
  void BindTexture(int32_t id, int stage);

  // The file is a render-state definition file or an effect file; -1 when neither loads. While shaders are
  // held, a file that no longer loads gives the held shader made from it, its last good version.
  int32_t LoadShader(const char* file);
  // Keeps every shader alive until ReleaseHeldShaders, so that effects built again meanwhile (a seek, a loop, a
  // reload of the effects) keep drawing with the last good shader of a file that no longer compiles.
  void HoldShaders();
  void ReleaseHeldShaders();
  void ReleaseShader(int32_t id);
  CShader* GetShader(int32_t id) const;

  // Every texture or shader made from the file (an absolute path) loads it again under its id; one whose new
  // file does not load keeps the last good version. The number that came from the file; failed counts those
  // that kept their last good version.
  int ReloadTextures(const std::string& path, int& failed);
  int ReloadShaders(const std::string& path, int& failed);

  void ReleaseDeviceResources();
  void RestoreDeviceResources();

  bool Ready = false;
  int32_t NextMaterialId = 0;
  int32_t NextTextureId = 0;
  int32_t NextShaderId = 0;
  std::vector<CPooledMaterial*> Materials;
  std::vector<CTexture*> Textures;
  std::vector<CShader*> Shaders;
  std::vector<int32_t> HeldShaders;

 private:
  int32_t Adopt(CTexture* texture);
  int32_t AdoptMaterial(CPooledMaterial* material);
  CPooledMaterial* FindMaterial(int32_t id) const;
};

extern CResourcePool* g_Pool;
