#pragma once
// CFilterSpriter ("FilterSpriter"): redraws the layer as a grid of point sprites, each coloured by the layer's pixel
// under it and the larger the brighter that pixel is, textured with the image the definition's "sprite" names.
#include <cstdint>

#include "postfx/filter.h"

class CFilterSpriter : public CFilter {
 public:
  ~CFilterSpriter() override { CFilterSpriter::End(); }

  // Loads the sprite image; without one (logged) the sprites are drawn untextured. Never fails.
  bool Init(const tinyxml2::XMLElement* filter) override;
  void End() override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  // Point sizes in pixels the pass draws the darkest and the brightest samples with.
  float SmallestSprite() const { return MinSize * 10.0f + 1.0f; }
  float LargestSprite() const { return MaxSize * 50.0f + MinSize; }

  int32_t SpriteTexture = -1;
  float Resolution = 0.5f; // 0: a 20-column grid; each 0.1 adds 5 columns
  float MinSize = 0.1f;
  float MaxSize = 0.5f;
};
