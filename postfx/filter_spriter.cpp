/*
 * Init loads the sprite texture, and Draw has PassPixelSprites render the layer as sprites before
 * it draws that result with the layer's alpha. The sliders write straight into the fields Draw
 * reads, so a new value counts from the next draw. The filter owns SpriteTexture, where -1 stands
 * for no texture.
 */
#include "postfx/filter_spriter.h"

#include <tinyxml2.h>

#include "base/log.h"
#include "base/xml_read.h"
#include "fx/fx.h"
#include "render/pass_states.h"
#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"

namespace {

// The second column is the number SetVar and GetVar switch on, so the two must change together.
const TVar kSpriterVars[] = {
    {VAR_SLIDER, 0, "Min Size", 1, {}, 0, {}},
    {VAR_SLIDER, 1, "Max Size", 1, {}, 0, {}},
    {VAR_SLIDER, 2, "Resolution", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

bool CFilterSpriter::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  SpriteTexture = -1;
  Resolution = 0.5f;
  MinSize = 0.1f;
  MaxSize = 0.5f;
  const char* sprite = filter ? XmlGetText(filter, "sprite", nullptr) : nullptr;
  if (!sprite) {
    LogPrint("ERR: Can't find sprite tag on specified CFilterSpriter\n");
    return true;
  }
  SpriteTexture = g_Pool->LoadTexture(sprite, 0);
  if (SpriteTexture < 0) {
    LogPrint("Err: Can't load sprite %s on specified CFilterSpriter\n", sprite);
    SpriteTexture = -1;
  }
  return true;
}

void CFilterSpriter::End() {
  if (!Initialised) return;
  if (SpriteTexture >= 0) g_Pool->ReleaseTexture(SpriteTexture);
  // The destructor calls End as well; the -1 keeps a second call from releasing the texture twice.
  SpriteTexture = -1;
  CFilter::End();
}

void CFilterSpriter::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  float extentU, extentV;
  // With the default sliders the point sizes run from 0.1 * 10 + 1 = 2 to 0.5 * 50 + 0.1 = 25.1
  // pixels.
  const int32_t sprites = PassPixelSprites(renderer, info->Target, SpriteTexture, Resolution, SmallestSprite(),
                                           LargestSprite(), &extentU, &extentV);
  // The pass samples only screen-sized targets: any other layer is drawn as it is.
  if (extentU <= 0 || extentV <= 0) {
    renderer->SetRenderTarget(-1);
    CFilter::Draw(renderer, info, layerAlpha);
    return;
  }
  // BeginLayerDraw comes first, so that the alpha and filter settings below have the last word.
  BeginLayerDraw(renderer, sprites, info, layerAlpha);
  AlphaFromFactor(renderer->Device);
  renderer->SetStageFilter(0, false);
  const float uv0[2] = {0.0f, 0.0f}, uv1[2] = {extentU, extentV};
  renderer->DrawFullscreenQuadUV(uv0, uv1);
}

void CFilterSpriter::SetVar(int32_t var, const void* value) {
  if (!value) return;
  const float v = *static_cast<const float*>(value);
  if (var == 0) MinSize = v;
  if (var == 1) MaxSize = v;
  if (var == 2) Resolution = v;
}

// Hands out the address of the live field, valid only as long as the filter; an unknown number
// gives null.
const void* CFilterSpriter::GetVar(int32_t var) {
  switch (var) {
    case 0: return &MinSize;
    case 1: return &MaxSize;
    case 2: return &Resolution;
    default: return nullptr;
  }
}

const TVar* CFilterSpriter::GetVars() { return kSpriterVars; }
