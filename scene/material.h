#pragma once
// What a scene's faces are drawn with: up to four textures, one per stage, and optionally a shader (a
// render-state definition file or an effect file). The file is either a small XML definition,
//   <material> <texture file="base.png"/> <texture file="chrome.png" envmap="1"/> <shader file="x.fx"/> </material>
// or, failing that, a picture that becomes a one-texture material. Made and shared by the resource pool.
#include <cstdint>
#include <string>

#include "render/resource_pool.h"

namespace tinyxml2 {
class XMLElement;
} // namespace tinyxml2

constexpr int kMaterialStages = 4;

class CMaterial : public CPooledMaterial {
 public:
  CMaterial() = default;
  // Releases the textures and the shader it loaded.
  ~CMaterial() override;
  CMaterial(const CMaterial&) = delete;
  CMaterial& operator=(const CMaterial&) = delete;

  bool Load(const char* file);
  // True when drawing needs only the fixed-function vertex stage: no shader, or one without a vertex shader.
  bool UsesSimpleVertices() const;
  // Binds the textures and begins the shader's technique; the number of passes to draw (1 without a shader).
  int Begin(int technique);
  // Starts a pass: the shader's, or the fixed-function default (first texture times the lit colour).
  void BeginPass(int pass);
  void EndPass();
  void End();

  bool Loaded = false;
  std::string FileName;
  bool IsDefinition = false;
  int32_t TextureCount = 0;
  int32_t Textures[kMaterialStages] = {-1, -1, -1, -1};
  int32_t Shader = -1;

 private:
  void LoadDefinition(const tinyxml2::XMLElement* material);
  void ReleaseResources();
};
