/*
 * Feeds a heat image back into itself from frame to frame. Draw renders into one heat texture
 * while reading the other, shows the result, saves the layer in PrevFrame and swaps the roles
 * through HeatFlip. The textures must exist before Draw, so Init gives up when one is missing, and
 * End serves both that failure and the destructor.
 */
#include "postfx/filter_heat.h"

#include "base/log.h"
#include "fx/fx.h"
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

int32_t CreateHeatTexture() {
  return g_Pool->CreateTexture(g_Renderer.TargetWidth, g_Renderer.TargetHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
}

} // namespace

bool CFilterHeat::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  HeatFlip = false;
  PrevFrame = CreateHeatTexture();
  HeatA = CreateHeatTexture();
  HeatB = CreateHeatTexture();
  // On a partial failure End releases the textures that were made and skips the negative ids.
  if (PrevFrame >= 0 && HeatA >= 0 && HeatB >= 0) return true;
  LogPrint("ERR: Can't create the heat textures of Filter %s\n", Name.c_str());
  End();
  return false;
}

void CFilterHeat::End() {
  if (!Initialised) return;
  for (int32_t* id : {&PrevFrame, &HeatA, &HeatB}) {
    if (*id >= 0) g_Pool->ReleaseTexture(*id);
    *id = -1;
  }
  CFilter::End();
}

void CFilterHeat::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  // The scene bracket is closed around the copies, as a surface copy needs; it is left as it was found.
  const bool inScene = renderer->InScene;
  if (inScene) {
    renderer->EndScene();
    renderer->BeginScene();
  }
  // A texture cannot be read while it is drawn into, hence the pair: with HeatFlip false HeatB is
  // written from HeatA, and the next frame writes HeatA from HeatB.
  const int32_t dest = HeatFlip ? HeatA : HeatB, source = HeatFlip ? HeatB : HeatA;
  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(dest);
  g_Pool->BindTexture(info->Target, 0);
  g_Pool->BindTexture(PrevFrame, 1);
  g_Pool->BindTexture(source, 2);
  DrawWithBuiltinEffect(BUILTIN_HEAT1, DrawFullscreen, renderer);

  renderer->ApplyDefaultStates();
  renderer->SetRenderTarget(-1);
  renderer->SetStageFilter(0, true);
  g_Pool->BindTexture(dest, 0);
  // Stage 2 held the texture that the next Draw renders into, so it must not stay bound.
  g_Pool->BindTexture(-1, 1);
  g_Pool->BindTexture(-1, 2);
  SetupBlend(renderer, info, layerAlpha);
  DrawWithBuiltinEffect(BUILTIN_HEAT2, DrawFullscreen, renderer);

  if (inScene) renderer->EndScene();
  // The copy has to wait until the first effect has read the old PrevFrame; done earlier, the
  // layer now and the layer a frame ago would be the same image.
  CopyTexture(renderer, info->Target, PrevFrame);
  if (inScene) renderer->BeginScene();
  HeatFlip = !HeatFlip;
}
