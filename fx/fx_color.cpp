#include "fx/fx_color.h"

#include "render/renderer.h"

namespace {

const TVar kColorVars[] = {
    {VAR_SLIDER, 0, "Red", 0, {}, 0, {}},
    {VAR_SLIDER, 1, "Green", 0, {}, 0, {}},
    {VAR_SLIDER, 2, "Blue", 0, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

// The low 8 bits of the truncated product: values beyond 0..1 wrap rather than saturate. Past int's range (or
// not a number) the x86 conversion gives 0x80000000, whose low byte is 0; said here without the undefined cast.
uint32_t ChannelByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF;
}

} // namespace

bool CFXColor::Init(const tinyxml2::XMLElement* effect) {
  CFX::Init(effect);
  Red = Green = Blue = 1.0f;
  return true;
}

void CFXColor::Draw(CRenderer* renderer) {
  D3DCOLOR color = 0xFF000000 | ChannelByte(Red) << 16 | ChannelByte(Green) << 8 | ChannelByte(Blue);
  renderer->SetRenderTarget(Target);
  renderer->Clear(true, false, color, 0);
}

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
