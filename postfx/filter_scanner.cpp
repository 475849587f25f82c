/*
 * Builds a picture-in-picture in the copy work target: first the whole layer, then one fixed
 * region of it drawn smaller over its own centre. The finished image is then drawn with the
 * layer's blend.
 */
#include "postfx/filter_scanner.h"

#include "fx/fx.h"
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"

namespace {

// The scanned region in pixels of the work target; the inset is that region scaled by 0.7 about its centre.
constexpr float kRegion0[2] = {100.0f, 100.0f}, kRegion1[2] = {420.0f, 340.0f};
constexpr float kInsetScale = 0.7f;

} // namespace

void CFilterScanner::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  const int32_t work = GetWorkTarget(WORK_TARGET_COPY);
  renderer->SetRenderTarget(work);
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(info->Target, 0);
  renderer->DrawFullscreenQuad();

  float inset0[2], inset1[2], uv0[2], uv1[2];
  const float size[2] = {static_cast<float>(renderer->TargetWidth), static_cast<float>(renderer->TargetHeight)};
  for (int k = 0; k < 2; ++k) {
    // In x the centre is 260 and the half size 160 * 0.7 = 112, giving 148 to 372; in y the inset
    // runs from 136 to 304.
    const float centre = (kRegion0[k] + kRegion1[k]) * 0.5f, half = (kRegion1[k] - kRegion0[k]) * 0.5f * kInsetScale;
    inset0[k] = centre - half;
    inset1[k] = centre + half;
    uv0[k] = kRegion0[k] / size[k];
    uv1[k] = kRegion1[k] / size[k];
  }
  // The layer is still bound, so the inset samples the layer itself and not the target being
  // drawn.
  renderer->DrawQuadUV(inset0, inset1, uv0, uv1);

  BeginLayerDraw(renderer, work, info, layerAlpha);
  AlphaFromFactor(renderer->Device);
  renderer->SetStageFilter(0, true);
  renderer->DrawFullscreenQuad();
}
