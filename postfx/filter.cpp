/*
 * Draws a layer's effect target as one quad, with the blend mode and alpha its target record asks
 * for. Draw and BeginLayerDraw take the same path: default states, texture, then SetupBlend, which
 * looks the mode up in a table and puts the layer's alpha into the texture factor. TextureFactor
 * lasts between draws: SetupBlend keeps its colour bits and rewrites its alpha.
 */
#include "postfx/filter.h"

#include <iterator>

#include "fx/fx.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"

namespace {

// Only the end record, so a caller walking the list stops at once and needs no null check.
const TVar kNoVars[] = {{VAR_END, 0, "", 0, {}, 0, {}}};

// Render states and stage-0 colour set-up of one blend mode.
struct TBlendMode {
  DWORD BlendOp, SrcBlend, DestBlend;
  // ColorOp 0: stage 0 keeps SELECTARG1 of the texture; ColorArg2 0: argument 2 is left as it is.
  DWORD ColorOp, ColorArg1, ColorArg2;
  bool OpaqueWhiteFactor;              // the texture factor becomes the alpha byte with white
};

// Indexed directly by the record's Blend value, so the rows must stay in the order of the BLEND_*
// numbers.
const TBlendMode kBlendModes[] = {
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0, 0, false},                      // AlphaBlend
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, 0, 0, false},                              // Add
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0, 0, 0, false},                      // Subtract
    {D3DBLENDOP_ADD, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE,
     false},                                                                                        // Invert
    {D3DBLENDOP_SUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0, 0, false},                 // InvertDest
    {D3DBLENDOP_ADD, D3DBLEND_BOTHINVSRCALPHA, D3DBLEND_INVSRCALPHA, 0, 0, 0, false},               // Mask
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE,
     true},                                                                                         // Multiply
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCALPHA, D3DBLEND_ONE, D3DTOP_SELECTARG1, D3DTA_TEXTURE, 0,
     true},                                                                                         // InvertMultiply
    {D3DBLENDOP_REVSUBTRACT, D3DBLEND_SRCCOLOR, D3DBLEND_ONE, D3DTOP_SUBTRACT, D3DTA_TFACTOR, D3DTA_TEXTURE,
     true},                                                                                         // ColorMultiply
};

// The alpha byte of a layer alpha; products beyond 0..1 (the overlay layer allows them) saturate.
uint32_t AlphaByte(float alpha) {
  // Truncates: 0.5 gives 127.5 and so 127. The negated test below also sends NaN to 0, before the
  // integer conversion, which is undefined for it.
  float scaled = alpha * 255.0f;
  if (!(scaled > 0)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint32_t>(scaled);
}

} // namespace

bool CFilter::Init(const tinyxml2::XMLElement*) {
  Initialised = true;
  Time = 0;
  TextureFactor = 0xFFFFFFFF;
  return true;
}

void CFilter::End() {
  if (!Initialised) return;
  Name.clear();
  Initialised = false;
}

void CFilter::Run(float dt) { Time += dt; }

void CFilter::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(info->Target, 0);
  SetupBlend(renderer, info, layerAlpha);
  renderer->DrawFullscreenQuadUV(info->SourceUV0, info->SourceUV1);
}

// Does Draw's set-up for a texture of the caller's choice, but issues no quad itself.
void CFilter::BeginLayerDraw(CRenderer* renderer, int32_t texture, const TFXTargetInfo* info, float layerAlpha) {
  renderer->SetRenderTarget(-1);
  renderer->ApplyDefaultStates();
  g_Pool->BindTexture(texture, 0);
  SetupBlend(renderer, info, layerAlpha);
}

// In the listed modes the source is scaled by its alpha and the destination kept whole at alpha 0,
// so a zero byte changes no pixel: 0.003 scales to 0.765 and truncates to 0. InvertDest still
// alters the picture at alpha 0, and ColorMultiply scales by colour instead.
bool CFilter::ShowsNothing(const TFXTargetInfo* info, float layerAlpha) const {
  switch (info->Blend) {
    case BLEND_ALPHA:
    case BLEND_ADD:
    case BLEND_SUBTRACT:
    case BLEND_INVERT:
    case BLEND_MULTIPLY:
    case BLEND_INVERT_MULTIPLY:
      return CanSkipHiddenDraw() && AlphaByte(layerAlpha * info->Alpha) == 0;
    default:
      return false;
  }
}

void CFilter::SetVar(int32_t, const void*) {}
const void* CFilter::GetVar(int32_t) { return nullptr; }
const TVar* CFilter::GetVars() { return kNoVars; }

void CFilter::SetupBlend(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  IDirect3DDevice9* device = renderer->Device;
  const float a = layerAlpha * info->Alpha;
  // The shader constant gets the product as it is, neither clamped nor rounded to a byte.
  SetShaderConstant(SC_ALPHA, &a);
  const uint32_t alpha = AlphaByte(a);
  TextureFactor = (TextureFactor & 0x00FFFFFF) | alpha << 24;

  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  // Only a target with an alpha channel contributes its own alpha; any other is drawn with the layer alpha.
  if (info->TargetFormat == D3DFMT_A8R8G8B8) {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
  } else {
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  }

  // A mode outside the table keeps the states set above and leaves the blend states untouched.
  if (info->Blend < 0 || info->Blend >= static_cast<int32_t>(std::size(kBlendModes))) return;
  const TBlendMode& mode = kBlendModes[info->Blend];
  if (info->Blend == BLEND_MASK) {
    // BOTHINVSRCALPHA weights the source by one minus its alpha, so the factor is inverted first:
    // with no target alpha, byte 64 becomes 191 and the source weighs 64/255.
    TextureFactor = (TextureFactor & 0x00FFFFFF) | (255 - alpha) << 24;
    device->SetRenderState(D3DRS_TEXTUREFACTOR, TextureFactor);
  }
  // Sent to the device only; the colour bits in TextureFactor survive for later draws.
  if (mode.OpaqueWhiteFactor) device->SetRenderState(D3DRS_TEXTUREFACTOR, alpha << 24 | 0x00FFFFFF);
  if (mode.ColorOp) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, mode.ColorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, mode.ColorArg1);
    if (mode.ColorArg2) device->SetTextureStageState(0, D3DTSS_COLORARG2, mode.ColorArg2);
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_BLENDOP, mode.BlendOp);
  device->SetRenderState(D3DRS_SRCBLEND, mode.SrcBlend);
  device->SetRenderState(D3DRS_DESTBLEND, mode.DestBlend);
}
