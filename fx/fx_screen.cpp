/*
 * Copies the back buffer into the effect's target texture, then works on that copy: first an
 * optional pixelation, then an optional glow. Init puts the settings back to their defaults before
 * the base class reads the effect, and SetVar and GetVar reach them by the numbers in the
 * descriptor table.
 */
#include "fx/fx_screen.h"

#include "render/post_process.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

// FindVar returns a position in this list, which here equals the number in the second column that
// SetVar and GetVar switch on, so keep the entries in that order.
const TVar kScreenVars[] = {
    {VAR_CHECK_BOX, 0, "Glow", 1, {}, 0, {}},
    {VAR_SLIDER, 1, "GlowIntens", 1, {}, 0, {}},
    {VAR_CHECK_BOX, 2, "Pixelate", 1, {}, 0, {}},
    {VAR_SLIDER, 3, "PixIntens", 1, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

bool CFXScreen::Init(const tinyxml2::XMLElement* effect) {
  Glow = false;
  GlowIntens = 1.0f;
  Pixelate = false;
  PixIntens = 0.0f;
  CFX::Init(effect);
  if (!Initialised) End();
  return Initialised;
}

void CFXScreen::Draw(CRenderer* renderer) {
  IDirect3DDevice9* device = renderer->Device;
  renderer->SetRenderTarget(-1);
  const CTexture* target = g_Pool->GetTexture(Target);
  if (target && target->Surface) device->StretchRect(renderer->BackBuffer, nullptr, target->Surface, nullptr, D3DTEXF_POINT);
  // The copy must land before anything draws from it; the renderer's own scene flag stays as it is.
  device->EndScene();
  device->BeginScene();

  if (Pixelate) {
    // The factor is the square, so a negative x pixelates as much as its opposite.
    float x = 1.0f - PixIntens;
    // At PixIntens 0, x is 1 and is cut to 0.95, a factor of 0.9025; at 0.5 the factor is 0.25.
    if (x > 0.95f) x = 0.95f;
    float uMax = 0, vMax = 0;
    const int32_t shrunk = PassShrink(renderer, Target, x * x, &uMax, &vMax);
    g_Pool->BindTexture(shrunk, 0);
    renderer->SetRenderTarget(Target);
    renderer->ApplyDefaultStates();
    renderer->SetStageFilter(0, false);
    const float uv0[2] = {0.0f, 0.0f}, uv1[2] = {uMax, vMax};
    renderer->DrawFullscreenQuadUV(uv0, uv1);
  }
  // Runs after the pixelation, so the glow is made from the pixelated picture.
  if (Glow) PassGlowPixel(renderer, Target, GlowIntens);
}

// A check box is read as one byte and a slider as a float, so value must point at the matching
// type.
void CFXScreen::SetVar(int32_t, int32_t, int32_t var, const void* value) {
  if (!value) return;
  switch (var) {
    case 0: Glow = *static_cast<const uint8_t*>(value) != 0; break;
    case 1: GlowIntens = *static_cast<const float*>(value); break;
    case 2: Pixelate = *static_cast<const uint8_t*>(value) != 0; break;
    case 3: PixIntens = *static_cast<const float*>(value); break;
    default: break;
  }
}

const void* CFXScreen::GetVar(int32_t, int32_t, int32_t var) {
  switch (var) {
    case 0: return &Glow;
    case 1: return &GlowIntens;
    case 2: return &Pixelate;
    case 3: return &PixIntens;
    default: return nullptr;
  }
}

const TVar* CFXScreen::GetVars(int32_t) { return kScreenVars; }
