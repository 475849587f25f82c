#pragma once
// CFilterHeat ("FilterHeat"): a heat haze with a trail. Each frame the first built-in heat effect combines the
// layer now, the layer a frame ago and the last heat image into one of two heat textures; the second effect draws
// that onto the screen with the layer's blend; the layer is then kept for the next frame.
#include <cstdint>

#include "postfx/filter.h"

class CFilterHeat : public CFilter {
 public:
  ~CFilterHeat() override { CFilterHeat::End(); }

  // Creates the three textures at the size of the current render target; fails (logged) when one cannot be made.
  bool Init(const tinyxml2::XMLElement* filter) override;
  void End() override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  bool CanSkipHiddenDraw() const override { return false; } // its draws feed the next frame's
  bool FeedsBack() const override { return true; }

  int32_t PrevFrame = -1;
  int32_t HeatA = -1, HeatB = -1;
  bool HeatFlip = false; // HeatA is written when set, HeatB otherwise
};
