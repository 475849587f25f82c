/*
 * Draws the layer three times into the copy work target, tinted red, green and blue and blended
 * additively, then draws that target with the layer's own blend. The sliders and the random jitter
 * move each copy separately. The channel factors are shared by the whole program run: the first
 * Draw sets them after binding the work target, because they depend on its width.
 */
#include "postfx/filter_rgb.h"

#include <cstdlib>

#include "fx/fx.h"
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/vertex_formats.h"

namespace {

const TVar kRGBVars[] = {
    {VAR_SLIDER, 0, "IntensX", 1, {}, 0, {}},
    {VAR_SLIDER, 1, "IntensY", 1, {}, 0, {}},
    {VAR_SLIDER, 2, "Random", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

// Multiplied with the texture, each colour lets one channel through. All three have full alpha, so
// the copies' alphas add up too.
constexpr D3DCOLOR kChannelColors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
// The negative last step sends blue the opposite way from red and green for the same slider value.
constexpr float kChannelSteps[3] = {25.0f, 19.0f, -35.0f};

float g_ChannelFactors[3];
bool g_ChannelFactorsSet = false;

// Fixes the factors from the current target's width the first time; later sizes leave them alone.
void SetChannelFactors(float width) {
  // If the first width is 640, the factors stay at about 0.039, 0.030 and -0.055 from then on.
  if (g_ChannelFactorsSet) return;
  for (int k = 0; k < 3; ++k) g_ChannelFactors[k] = kChannelSteps[k] / width;
  g_ChannelFactorsSet = true;
}

// A jitter of -64..63 steps scaled by amount; the run's seeded generator keeps captures repeatable.
float Jitter(float amount) { return static_cast<float>((std::rand() & 0x7F) - 64) * amount * 0.33333334f; }

} // namespace

bool CFilterRGB::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  IntensX = IntensY = Random = 0;
  return true;
}

// Null until some RGB filter has drawn once.
const float* CFilterRGB::ChannelFactors() { return g_ChannelFactorsSet ? g_ChannelFactors : nullptr; }

void CFilterRGB::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  IDirect3DDevice9* device = renderer->Device;
  const int32_t work = GetWorkTarget(WORK_TARGET_COPY);
  renderer->SetRenderTarget(work);
  // The copies are added to what the target holds, so anything left from earlier use would show
  // through.
  renderer->Clear(true, true, 0, 1.0f);
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(info->Target, 0);
  StageColor(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  StageAlpha(device, 0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
  // The three channel copies add up.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);

  const float width = static_cast<float>(renderer->TargetWidth), height = static_cast<float>(renderer->TargetHeight);
  SetChannelFactors(width);
  // Three quads of two triangles each, with 6 vertices per quad, make 18 vertices and the 6
  // triangles drawn below.
  auto* v = static_cast<TScreenVertex*>(renderer->LockVertices(VF_SCREEN, 18));
  if (v) {
    const auto& view = renderer->Viewport;
    for (int k = 0; k < 3; ++k) {
      // Jitter is called even when Random is 0, so the count of random numbers taken, six per
      // filled buffer, does not depend on the slider.
      const float dx = Jitter(Random) / width + IntensX * g_ChannelFactors[k];
      const float dy = Jitter(Random) / height + IntensY * g_ChannelFactors[k];
      // Edges half a pixel out put texel centres on pixel centres, so unshifted copies add up to the layer.
      const float p0[2] = {static_cast<float>(view.left) - 0.5f + dx, static_cast<float>(view.top) - 0.5f + dy};
      const float p1[2] = {static_cast<float>(view.right) - 0.5f + dx, static_cast<float>(view.bottom) - 0.5f + dy};
      CRenderer::FillQuadVertices(v + 6 * k, p0, p1, kChannelColors[k]);
    }
    renderer->UnlockVertices(VF_SCREEN);
    renderer->DrawLocked(VF_SCREEN, D3DPT_TRIANGLELIST, 6);
  }

  BeginLayerDraw(renderer, work, info, layerAlpha);
  renderer->SetStageFilter(0, true);
  renderer->DrawFullscreenQuad();
}

// The value is read as a float before the index is checked, so it must point to a float even for
// an index that is then ignored.
void CFilterRGB::SetVar(int32_t var, const void* value) {
  if (!value) return;
  const float v = *static_cast<const float*>(value);
  if (var == 0) IntensX = v;
  if (var == 1) IntensY = v;
  if (var == 2) Random = v;
}

const void* CFilterRGB::GetVar(int32_t var) {
  switch (var) {
    case 0: return &IntensX;
    case 1: return &IntensY;
    case 2: return &Random;
    default: return nullptr;
  }
}

const TVar* CFilterRGB::GetVars() { return kRGBVars; }
