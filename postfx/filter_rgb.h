#pragma once
// CFilterRGB ("FilterRGB"): splits the layer into its red, green and blue parts and adds them back up, each
// shifted by its own offset and random jitter.
#include <cstdint>

#include "postfx/filter.h"

class CFilterRGB : public CFilter {
 public:
  bool Init(const tinyxml2::XMLElement* filter) override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  bool CanSkipHiddenDraw() const override { return false; } // its jitter draws from the shared random sequence
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  // Per-channel offset factors (25, 19, -35 over the work target's width), shared by every RGB filter and fixed at
  // the first draw of any of them.
  static const float* ChannelFactors();

  float IntensX = 0, IntensY = 0; // channel offsets, in pixels of the work target times the factors
  float Random = 0;               // jitter, up to about 21 pixels at 1
};
