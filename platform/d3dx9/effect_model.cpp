/*
 * Computes the sizes of effect types and converts values between D3DX memory, where components are
 * packed 4 bytes apart, and float4 registers. EffectType and EffectParameter nest through struct
 * members, so the size and conversion methods recurse by way of Bytes, Registers and ToRegisters.
 * The lookups at the end scan a model's lists by exact name.
 */
#include "platform/d3dx9/effect_model.h"

#include <cstring>

UINT EffectType::ElementBytes() const {
  if (Class == D3DXPC_STRUCT) {
    UINT bytes = 0;
    for (const EffectParameter& m : Members) bytes += m.Type.Bytes();
    return bytes;
  }
  // Objects count as one pointer each, except strings, whose contents live in
  // EffectParameter::Strings and take no bytes.
  if (Class == D3DXPC_OBJECT) return Type == D3DXPT_STRING ? 0 : sizeof(void*);
  return 4 * Rows * Columns;
}

UINT EffectType::ElementRegisters() const {
  switch (Class) {
    case D3DXPC_STRUCT: {
      UINT registers = 0;
      for (const EffectParameter& m : Members) registers += m.Type.Registers();
      return registers;
    }
    case D3DXPC_MATRIX_COLUMNS:
      return Columns;
    case D3DXPC_MATRIX_ROWS:
      return Rows;
    case D3DXPC_OBJECT:
      return 0;
    default:
      return 1;
  }
}

EffectType EffectType::ElementType() const {
  EffectType element = *this;
  element.Elements = 0;
  return element;
}

void EffectType::ToRegisters(const BYTE* data, float* registers) const {
  UINT elements = Elements ? Elements : 1;
  for (UINT e = 0; e < elements; ++e) {
    if (Class == D3DXPC_STRUCT) {
      // Both pointers move on by the member's own size, so members are unpadded in memory while
      // each starts on a new register: {float a; float3 b;} reads 16 bytes and fills 2 registers.
      for (const EffectParameter& m : Members) {
        m.Type.ToRegisters(data, registers);
        data += m.Type.Bytes();
        registers += 4 * m.Type.Registers();
      }
      continue;
    }
    auto component = [&](UINT row, UINT column) {
      double v = LoadComponent(Type, data + 4 * (row * Columns + column));
      return Type == D3DXPT_BOOL ? (v != 0 ? 1.0f : 0.0f) : static_cast<float>(v);
    };
    UINT count = ElementRegisters();
    std::memset(registers, 0, sizeof(float) * 4 * count);
    if (Class == D3DXPC_MATRIX_COLUMNS) {
      // Direct3D's default packing: register k holds column k.
      for (UINT k = 0; k < Columns; ++k)
        for (UINT r = 0; r < Rows; ++r) registers[4 * k + r] = component(r, k);
    } else {
      for (UINT r = 0; r < Rows; ++r)
        for (UINT c = 0; c < Columns; ++c) registers[4 * r + c] = component(r, c);
    }
    data += ElementBytes();
    registers += 4 * count;
  }
}

void StoreComponent(D3DXPARAMETER_TYPE type, double value, BYTE* at) {
  if (type == D3DXPT_FLOAT) {
    float f = static_cast<float>(value);
    std::memcpy(at, &f, 4);
  } else {
    // The cast drops the fraction, so 2.7 is stored as 2; a bool is compared with 0 instead, so
    // 0.5 becomes 1.
    int32_t n = type == D3DXPT_BOOL ? (value != 0 ? 1 : 0) : static_cast<int32_t>(value);
    std::memcpy(at, &n, 4);
  }
}

double LoadComponent(D3DXPARAMETER_TYPE type, const BYTE* at) {
  if (type == D3DXPT_FLOAT) {
    float f;
    std::memcpy(&f, at, 4);
    return f;
  }
  int32_t n;
  std::memcpy(&n, at, 4);
  return n;
}

const EffectParameter* EffectModel::FindParameter(const std::string& name) const {
  // The first match wins. The pointer is into the vector, so it may go stale once Parameters
  // grows.
  for (const EffectParameter& p : Parameters)
    if (p.Name == name) return &p;
  return nullptr;
}

const EffectFunction* EffectModel::FindFunction(const std::string& name) const {
  for (const EffectFunction& f : Functions)
    if (f.Name == name) return &f;
  return nullptr;
}
