#pragma once
// CFilterGlow ("FilterGlow"): adds a glow around the bright parts of a layer, by one of three built-in passes,
// before drawing it with the layer's blend.
#include <cstdint>

#include "postfx/filter.h"

enum { GLOW_MIPMAP = 0, GLOW_PIXEL = 1, GLOW_PSYCHO = 2 };

class CFilterGlow : public CFilter {
 public:
  bool Init(const tinyxml2::XMLElement* filter) override;
  // A GlowType outside the three draws nothing for the layer.
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;
  bool ChangesTarget() const override { return true; }
  uint64_t ResultVersion() const override { return Changes; }
  void Composite(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;

  int32_t GlowType = GLOW_PIXEL;
  float GlowIntensity = 1.0f;

 private:
  uint64_t Changes = 1;
};
