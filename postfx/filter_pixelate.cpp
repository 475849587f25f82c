/*
 * Draws a layer as coarse blocks by shrinking it and stretching the small image back without
 * smoothing. Draw works out Scale from Intens each time, so a value stored by SetVar takes effect
 * at the next draw.
 */
#include "postfx/filter_pixelate.h"

#include "fx/fx.h"
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"

namespace {

const TVar kPixelateVars[] = {
    {VAR_CHECK_BOX, 0, "Wireframe", 1, {}, 0, {}},
    {VAR_SLIDER, 1, "Intens", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

bool CFilterPixelate::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  Wireframe = false;
  Intens = 0.5f;
  return true;
}

// The square makes the scale fall fastest at low intensities: 0.5 gives 0.25 * 0.9 + 0.1 = 0.325.
// The added 0.1 keeps the result from reaching zero.
float CFilterPixelate::Scale() const { return (1.0f - Intens) * (1.0f - Intens) * 0.9f + 0.1f; }

void CFilterPixelate::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  float extentU, extentV;
  const int32_t shrunk = PassShrink(renderer, info->Target, Scale(), &extentU, &extentV);
  BeginLayerDraw(renderer, shrunk, info, layerAlpha);
  StageAlpha(renderer->Device, 0, D3DTOP_MODULATE, D3DTA_TFACTOR, D3DTA_TEXTURE);
  renderer->SetStageFilter(0, false);
  // The shrunk image fills only part of its texture, so the source coordinates are scaled to that
  // part: with an extent of 0.325, a range of 0 to 1 becomes 0 to 0.325.
  const float uv0[2] = {extentU * info->SourceUV0[0], extentV * info->SourceUV0[1]};
  const float uv1[2] = {extentU * info->SourceUV1[0], extentV * info->SourceUV1[1]};
  renderer->DrawFullscreenQuadUV(uv0, uv1);
}

void CFilterPixelate::SetVar(int32_t var, const void* value) {
  if (!value) return;
  if (var == 0) Wireframe = *static_cast<const uint8_t*>(value) != 0;
  if (var == 1) Intens = *static_cast<const float*>(value);
}

const void* CFilterPixelate::GetVar(int32_t var) {
  switch (var) {
    case 0: return &Wireframe;
    case 1: return &Intens;
    default: return nullptr;
  }
}

const TVar* CFilterPixelate::GetVars() { return kPixelateVars; }
