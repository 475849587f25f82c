/*
 * Paints by clearing the whole target to one colour, with no geometry or texture. SetVar and
 * GetVar both go through Channel, which ties the variable numbers in the table to the three
 * fields.
 */
#include "fx/fx_color.h"

#include "render/color_byte.h"
#include "render/renderer.h"

namespace {

const TVar kColorVars[] = {
    {VAR_SLIDER, 0, "Red", 0, {}, 0, {}},
    {VAR_SLIDER, 1, "Green", 0, {}, 0, {}},
    {VAR_SLIDER, 2, "Blue", 0, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

} // namespace

bool CFXColor::Init(const tinyxml2::XMLElement* effect) {
  CFX::Init(effect);
  Red = Green = Blue = 1.0f;
  return true;
}

void CFXColor::Draw(CRenderer* renderer) {
  // Alpha is fixed at full, so any see-through effect has to come from the FX's Alpha and Blend
  // when the target is put on screen.
  D3DCOLOR color = 0xFF000000 | ColorByte(Red) << 16 | ColorByte(Green) << 8 | ColorByte(Blue);
  renderer->SetRenderTarget(Target);
  renderer->Clear(true, false, color, 0);
}

// An unknown number gives null, which SetVar ignores and GetVar hands on.
float* CFXColor::Channel(int32_t var) {
  switch (var) {
    case 0: return &Red;
    case 1: return &Green;
    case 2: return &Blue;
    default: return nullptr;
  }
}

void CFXColor::SetVar(int32_t, int32_t, int32_t var, const void* value) {
  float* channel = Channel(var);
  if (channel && value) *channel = *static_cast<const float*>(value);
}

const void* CFXColor::GetVar(int32_t, int32_t, int32_t var) { return Channel(var); }

const TVar* CFXColor::GetVars(int32_t) { return kColorVars; }
