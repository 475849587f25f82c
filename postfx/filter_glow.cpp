/*
 * Adds a glow to the layer's target in place by one of three passes, then draws it on the screen.
 * Draw picks the pass by GlowType and ends in Composite, which can also be called alone when the
 * target already holds the glow. SetVar counts changes of the two variables that steer both.
 */
#include "postfx/filter_glow.h"

#include "fx/fx.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"

namespace {

// The combo texts stand in the order of the GLOW_ values, because SetVar stores the chosen number
// as GlowType.
const TVar kGlowVars[] = {
    {VAR_COMBO_BOX, 0, "GlowType", 1, {}, 3, {"MipMap", "Pixel (PS2.0)", "Psycho (PS2.0)"}},
    {VAR_SLIDER, 1, "GlowIntensity", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

bool CFilterGlow::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  GlowType = GLOW_PIXEL;
  GlowIntensity = 1.0f;
  return true;
}

void CFilterGlow::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  switch (GlowType) {
    case GLOW_MIPMAP: PassGlowMipMap(renderer, info->Target, GlowIntensity); break;
    case GLOW_PIXEL: PassGlowPixel(renderer, info->Target, GlowIntensity); break;
    case GLOW_PSYCHO: PassGlowPsycho(renderer, info->Target, GlowIntensity); break;
    // An unknown type leaves the target alone and draws nothing for the layer.
    default: return;
  }
  Composite(renderer, info, layerAlpha);
}

void CFilterGlow::Composite(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  // Repeats Draw's test for callers that come here directly.
  if (GlowType < GLOW_MIPMAP || GlowType > GLOW_PSYCHO) return;
  IDirect3DDevice9* device = renderer->Device;
  // From the default states, so the layer is drawn the same after the passes as without them.
  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(-1);
  g_Pool->BindTexture(info->Target, 0);
  SetupBlend(renderer, info, layerAlpha);
  // Has to come after SetupBlend, whose blend states it replaces.
  if (GlowType == GLOW_MIPMAP) {
    // The mip-map glow is drawn additively whatever the layer's blend mode.
    device->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  }
  // The psycho glow ignores the texture's alpha; the others weight the layer alpha by it.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, GlowType == GLOW_PSYCHO ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
  // With a layer alpha of 0.5 and a texture alpha of 0.5, modulating gives 0.25, while the psycho
  // glow keeps 0.5.
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  renderer->DrawFullscreenQuadUV(info->SourceUV0, info->SourceUV1);
}

void CFilterGlow::SetVar(int32_t var, const void* value) {
  if (!value) return;
  // Counts every non-null value, even for an index that neither line below takes.
  ++Changes;
  if (var == 0) GlowType = *static_cast<const int32_t*>(value);
  if (var == 1) GlowIntensity = *static_cast<const float*>(value);
}

const void* CFilterGlow::GetVar(int32_t var) {
  switch (var) {
    case 0: return &GlowType;
    case 1: return &GlowIntensity;
    default: return nullptr;
  }
}

const TVar* CFilterGlow::GetVars() { return kGlowVars; }
