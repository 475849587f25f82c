#pragma once
// CFXColor ("FXColor"): fills its target with one opaque colour, to tint, fade or flash the layers below.
#include "fx/fx.h"

class CFXColor : public CFX {
 public:
  bool Init(const tinyxml2::XMLElement* effect) override;
  void Draw(CRenderer* renderer) override;
  // The three variables answer every group, -1 included.
  void SetVar(int32_t group, int32_t object, int32_t var, const void* value) override;
  const void* GetVar(int32_t group, int32_t object, int32_t var) override;
  const TVar* GetVars(int32_t group) override;

  float Red = 1.0f;
  float Green = 1.0f;
  float Blue = 1.0f;

 private:
  float* Channel(int32_t var);
};
