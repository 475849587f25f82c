#pragma once
// CFilterBlur ("FilterBlur"): blurs a layer radially (about a wandering centre), with a box kernel, or in one
// direction, by the built-in passes, before drawing it with the layer's blend.
#include <cstdint>

#include "postfx/filter.h"

enum { BLUR_RADIAL = 0, BLUR_BOX = 1, BLUR_BOX_PS = 2, BLUR_HORZ = 3, BLUR_VERT = 4 };

class CFilterBlur : public CFilter {
 public:
  bool Init(const tinyxml2::XMLElement* filter) override;
  // Moves the radial centre when Anim is on.
  void Run(float dt) override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;
  bool ChangesTarget() const override { return true; }
  // The radial blur with "Anim" on follows time, so it has no result to keep.
  uint64_t ResultVersion() const override { return BlurType == BLUR_RADIAL && Anim ? 0 : Changes; }
  void Composite(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;

  int32_t BlurType = BLUR_BOX;
  bool Highlights = false; // stored and returned; no effect on the picture
  bool Anim = true;
  int32_t Steps = 12;      // radial samples
  float Radio = 0.5f;      // radial size
  float Intensity = 0.5f;
  float AnimSpeed = 1.0f;
  float AnimHRange = 1.0f;
  float AnimVRange = 1.0f;
  float Center[2] = {0.5f, 0.5f}; // radial centre at rest, in texture units
  float AnimCenter[2] = {0.5f, 0.5f};

 private:
  uint64_t Changes = 1;
};
