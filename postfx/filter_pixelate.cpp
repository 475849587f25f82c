#include "postfx/filter_pixelate.h"

#include "fx/fx.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"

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

float CFilterPixelate::Scale() const { return (1.0f - Intens) * (1.0f - Intens) * 0.9f + 0.1f; }

void CFilterPixelate::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  IDirect3DDevice9* device = renderer->Device;
  float extentU, extentV;
  const int32_t shrunk = PassShrink(renderer, info->Target, Scale(), &extentU, &extentV);
  renderer->SetRenderTarget(-1);
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(shrunk, 0);
  SetupBlend(renderer, info, layerAlpha);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TEXTURE);
  renderer->SetStageFilter(0, false);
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
