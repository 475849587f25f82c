#pragma once
// The state names an effect pass or sampler_state block may assign, what each sets on the device and the enum
// names its values may use (without the Direct3D prefix: "SrcAlpha", "LessEqual", "Clamp").
#include <string>

#include "platform/system/win_types.h"

enum class EffectStateKind {
  Render,        // SetRenderState(Type, value)
  TextureStage,  // SetTextureStageState(index, Type, value)
  Sampler,       // SetSamplerState(index, Type, value)
  Texture,       // Texture[n] = <texture>; in a sampler_state block: the sampler's texture
  SamplerObject, // Sampler[n] = <sampler>: the sampler's whole state block on stage n
  VertexShader,
  PixelShader,
  LightEnable,   // LightEnable(index, value)
  Light,         // a member of light `index`: Type is its byte offset in D3DLIGHT9
  Material,      // a member of the material: Type is its byte offset in D3DMATERIAL9
  Transform,     // SetTransform(Type + index, matrix)
  Ignored        // shader constants and clip planes: accepted and not applied
};

// How a value reaches the device: a DWORD (integer, float bits or colour), or floats written into a light, the
// material or a matrix (Vector3, Vector4, Matrix; Float for one).
enum class EffectValueKind { Integer, Float, Color, Vector3, Vector4, Matrix };

struct EffectEnumName {
  const char* Name;
  DWORD Value;
};

struct EffectStateInfo {
  const char* Name;
  EffectStateKind Kind;
  DWORD Type;
  EffectValueKind Value;
  const EffectEnumName* Enums; // null-terminated list, or null
};

// Case-insensitive lookup; null for an unknown state.
const EffectStateInfo* FindEffectState(const std::string& name);

// An enum name of the state ("InvSrcAlpha", "D3DBLEND_INVSRCALPHA"), case-insensitive.
bool FindEffectEnum(const EffectStateInfo& state, const std::string& name, DWORD& value);

// The DWORD the device gets for an evaluated value: float bits for float states, a D3DCOLOR for four
// components of a colour state, otherwise the integer.
DWORD EffectStateValue(const EffectStateInfo& state, const double* values, size_t count);
