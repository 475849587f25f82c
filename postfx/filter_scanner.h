#pragma once
// CFilterScanner ("FilterScanner"): the layer with a smaller copy of one of its regions laid inside it, like the
// window of a scanner. It has no variables.
#include "postfx/filter.h"

class CFilterScanner : public CFilter {
 public:
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
};
