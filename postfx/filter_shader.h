#pragma once
// CFilterShader ("FilterShader"): draws a layer through an effect file or render-state file named in its
// definition file, with up to three extra textures, and drives shader constants from the variables that file
// declares. Variable 0 is always "Technique", a combo box of the effect's techniques.
#include <cstdint>
#include <vector>

#include "postfx/filter.h"

enum { BINDING_BYTE = 0, BINDING_INT = 1, BINDING_FLOAT = 2 };

// One variable's value and the shader constant it drives (Register < 1 drives none).
struct TShaderBinding {
  int32_t ValueType;
  int32_t Register;
  union {
    uint8_t Byte;
    int32_t Int;
    float Float;
  } Value;
};
static_assert(sizeof(TShaderBinding) == 12);

class CFilterShader : public CFilter {
 public:
  ~CFilterShader() override { CFilterShader::End(); }

  bool Init(const tinyxml2::XMLElement* filter) override;
  void End() override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  bool CanSkipHiddenDraw() const override { return false; } // the effect's pixel shader decides the alpha
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  int32_t ShaderId = -1;
  int32_t Textures[3] = {-1, -1, -1}; // stages 1 to 3
  int32_t NumVars = 0;                 // "Technique" included
  std::vector<TShaderBinding> Bindings;
  std::vector<TVar> Vars; // NumVars records and the end record

 private:
  bool Fail();
  void LoadTextures(const tinyxml2::XMLElement* filter);
  void AddTechniqueVar();
  void AddDeclaredVar(int32_t index, const tinyxml2::XMLElement* var);
  void DrawShaderQuad(CRenderer* renderer, const TFXTargetInfo* info);
};
