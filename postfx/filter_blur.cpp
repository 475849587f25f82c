/*
 * Blurs the layer's target in place with one of the built-in passes, then draws the result on the
 * screen with the layer's alpha and blend. Run moves the radial centre, and Draw runs the chosen
 * pass and ends in Composite, which can also be called alone for a target that is already blurred.
 * SetVar counts changes, and ResultVersion answers that count to tell whether an earlier result
 * still stands.
 */
#include "postfx/filter_blur.h"

#include <cmath>

#include "fx/fx.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"

namespace {

// The second number in a record is the one SetVar and GetVar switch on, and the combo texts stand
// in the order of the BLUR_ values.
const TVar kBlurVars[] = {
    {VAR_COMBO_BOX, 0, "BlurType", 1, {}, 5, {"Radial", "Box", "BoxPS", "Horz", "Vert"}},
    {VAR_CHECK_BOX, 1, "Highlights", 1, {}, 0, {}},
    {VAR_SLIDER, 2, "Radio", 1, {}, 0, {}},
    {VAR_CHECK_BOX, 3, "Anim", 1, {}, 0, {}},
    {VAR_SLIDER, 4, "AnimHRange", 1, {}, 0, {}},
    {VAR_SLIDER, 5, "AnimVRange", 1, {}, 0, {}},
    {VAR_SLIDER, 6, "AnimSpeed", 1, {}, 0, {}},
    {VAR_SLIDER, 7, "Intensity", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

bool CFilterBlur::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  BlurType = BLUR_BOX;
  Highlights = false;
  Anim = true;
  Steps = 12;
  Radio = 0.5f;
  Intensity = 0.5f;
  AnimSpeed = AnimHRange = AnimVRange = 1.0f;
  Center[0] = Center[1] = 0.5f;
  AnimCenter[0] = AnimCenter[1] = 0.5f;
  return true;
}

void CFilterBlur::Run(float dt) {
  CFilter::Run(dt);
  if (!Anim) {
    AnimCenter[0] = Center[0];
    AnimCenter[1] = Center[1];
    return;
  }
  // The offset is at most 0.28 + 0.2 = 0.48 across and 0.17 + 0.26 = 0.43 down, times the ranges.
  // With ranges of 1 about (0.5, 0.5) the centre stays within the texture; at Time 0 it is (0.7,
  // 0.67).
  const float x = AnimSpeed * Time;
  AnimCenter[0] = (std::sin(6.2f * x) * 0.28f + std::cos(5.4f * x) * 0.2f) * AnimHRange + Center[0];
  AnimCenter[1] = (std::cos(4.7f * x) * 0.17f + std::sin(6.7f * x) * 0.26f) * AnimVRange + Center[1];
}

void CFilterBlur::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  const int32_t tex = info->Target;
  // A BlurType outside the five runs no pass, and Composite then draws the target as it stands.
  switch (BlurType) {
    case BLUR_RADIAL: PassRadialBlur(renderer, tex, Radio * 80.0f, Intensity, Steps, AnimCenter); break;
    case BLUR_BOX: PassBoxBlur(renderer, tex, Intensity * 32.0f); break;
    case BLUR_BOX_PS: PassBoxBlurPS(renderer, tex, Intensity); break;
    case BLUR_HORZ: PassBlurHorz(renderer, tex, Intensity); break;
    case BLUR_VERT: PassBlurVert(renderer, tex, Intensity); break;
    default: break;
  }
  Composite(renderer, info, layerAlpha);
}

void CFilterBlur::Composite(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  const int32_t tex = info->Target;
  renderer->SetRenderTarget(-1);
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(tex, 0);
  SetupBlend(renderer, info, layerAlpha);
  // The blurred texture's alpha is ignored: the layer alpha alone decides.
  renderer->Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  // Must follow SetupBlend, which sets up stage 0 itself and puts the layer alpha in the texture
  // factor.
  renderer->Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  renderer->DrawFullscreenQuadUV(info->SourceUV0, info->SourceUV1);
}

void CFilterBlur::SetVar(int32_t var, const void* value) {
  if (!value) return;
  // Counts an equal value or an unknown index too: that costs a redraw at most, while a missed
  // change would keep an old picture.
  ++Changes;
  switch (var) {
    case 0: BlurType = *static_cast<const int32_t*>(value); break;
    case 1: Highlights = *static_cast<const uint8_t*>(value) != 0; break;
    case 2: Radio = *static_cast<const float*>(value); break;
    case 3: Anim = *static_cast<const uint8_t*>(value) != 0; break;
    case 4: AnimHRange = *static_cast<const float*>(value); break;
    case 5: AnimVRange = *static_cast<const float*>(value); break;
    case 6: AnimSpeed = *static_cast<const float*>(value); break;
    case 7: Intensity = *static_cast<const float*>(value); break;
    default: break;
  }
}

const void* CFilterBlur::GetVar(int32_t var) {
  switch (var) {
    case 0: return &BlurType;
    case 1: return &Highlights;
    case 2: return &Radio;
    case 3: return &Anim;
    case 4: return &AnimHRange;
    case 5: return &AnimVRange;
    case 6: return &AnimSpeed;
    case 7: return &Intensity;
    default: return nullptr;
  }
}

const TVar* CFilterBlur::GetVars() { return kBlurVars; }
