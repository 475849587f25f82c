#pragma once
// CFilterPixelate ("FilterPixelate"): shrinks the layer into work target 0 and stretches it back point-sampled,
// so the layer shows as coarse blocks.
#include <cstdint>

#include "postfx/filter.h"

class CFilterPixelate : public CFilter {
 public:
  bool Init(const tinyxml2::XMLElement* filter) override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  // The scale the layer is shrunk by: 1 at intensity 0 down to 0.1 at intensity 1.
  float Scale() const;

  bool Wireframe = false; // stored and returned; it changes nothing on screen
  float Intens = 0.5f;
};
