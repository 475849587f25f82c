/*
 * Flattens a ShaderCode into a DWORD stream and rebuilds it. SerializeShaderCode and
 * ParseShaderCode walk the same fields in the same order, and no field carries a tag, so a change
 * to one needs the same change at the same place in the other. Words 0 to 2 hold the magic, the
 * total length and the flags. ReadUsageName stands apart and matches semantic names against a
 * table.
 */
#include "platform/d3d9/shader_code.h"

#include <cstring>

#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/word_stream.h"

namespace {

constexpr DWORD kMagic = 0x58455653; // "SVEX"

struct UsageName {
  const char* Name;
  BYTE Usage;
};

// POSITIONT comes before POSITION, which begins it.
constexpr UsageName kUsageNames[] = {
    {"POSITIONT", D3DDECLUSAGE_POSITIONT}, {"POSITION", D3DDECLUSAGE_POSITION}, {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT},
    {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES}, {"NORMAL", D3DDECLUSAGE_NORMAL}, {"PSIZE", D3DDECLUSAGE_PSIZE},
    {"TEXCOORD", D3DDECLUSAGE_TEXCOORD}, {"TANGENT", D3DDECLUSAGE_TANGENT}, {"BINORMAL", D3DDECLUSAGE_BINORMAL},
    {"TESSFACTOR", D3DDECLUSAGE_TESSFACTOR}, {"COLOR", D3DDECLUSAGE_COLOR}, {"FOG", D3DDECLUSAGE_FOG},
    {"DEPTH", D3DDECLUSAGE_DEPTH}, {"SAMPLE", D3DDECLUSAGE_SAMPLE}};

void PutVaryings(std::vector<DWORD>& out, const std::vector<ShaderVarying>& list) {
  out.push_back(static_cast<DWORD>(list.size()));
  for (const ShaderVarying& v : list) {
    // Usage fills bits 0 to 7 and the index bits 8 to 15: TEXCOORD1 (usage 5) becomes 0x105.
    out.push_back(v.Usage | (v.UsageIndex << 8));
    PutString(out, v.Name);
  }
}

std::vector<ShaderVarying> ReadVaryings(WordReader& r) {
  DWORD n = r.Word();
  std::vector<ShaderVarying> list;
  // The count comes from the stream, so the loop also ends when the reader fails or runs out of
  // words.
  for (DWORD i = 0; r.Ok && i < n && r.At < r.Count; ++i) {
    DWORD semantic = r.Word();
    list.push_back({static_cast<BYTE>(semantic & 0xff), static_cast<BYTE>((semantic >> 8) & 0xff), r.String()});
  }
  return list;
}

} // namespace

std::vector<DWORD> SerializeShaderCode(const ShaderCode& code) {
  // Word 1 is a placeholder until the length is known. Flags: 1 for a pixel shader, 2 for a vertex
  // shader with clamped colours.
  std::vector<DWORD> out{kMagic, 0, (code.Pixel ? 1u : 0u) | (code.SaturatedColors ? 2u : 0u)};
  PutString(out, code.Glsl);
  PutVaryings(out, code.Inputs);
  PutVaryings(out, code.Outputs);
  PutString(out, code.FloatBlock);
  out.push_back(code.FloatRegisters);
  PutString(out, code.IntBlock);
  out.push_back(code.IntRegisters);
  PutString(out, code.BoolBlock);
  out.push_back(code.BoolRegisters);
  out.push_back(static_cast<DWORD>(code.Samplers.size()));
  for (const ShaderSampler& s : code.Samplers) {
    PutString(out, s.Name);
    out.push_back(s.Stage);
    out.push_back(s.Type);
  }
  out[1] = static_cast<DWORD>(out.size());
  return out;
}

UINT ShaderCodeSize(const DWORD* function) {
  if (!function || function[0] != kMagic) return 0;
  return function[1];
}

bool ParseShaderCode(const DWORD* function, ShaderCode& code) {
  UINT size = ShaderCodeSize(function);
  // Null or a foreign magic gives size 0 and ends here too, with `code` untouched. After this
  // point a failed parse can leave it partly filled.
  if (size < 3) return false;
  WordReader r{function, size, 2};
  code = ShaderCode{};
  const DWORD kind = r.Word();
  code.Pixel = (kind & 1) != 0;
  code.SaturatedColors = (kind & 2) != 0;
  code.Glsl = r.String();
  code.Inputs = ReadVaryings(r);
  code.Outputs = ReadVaryings(r);
  code.FloatBlock = r.String();
  code.FloatRegisters = r.Word();
  code.IntBlock = r.String();
  code.IntRegisters = r.Word();
  code.BoolBlock = r.String();
  code.BoolRegisters = r.Word();
  DWORD samplers = r.Word();
  for (DWORD i = 0; r.Ok && i < samplers && r.At < r.Count; ++i) {
    ShaderSampler s;
    s.Name = r.String();
    s.Stage = r.Word();
    s.Type = r.Word();
    code.Samplers.push_back(s);
  }
  return r.Ok;
}

// "TEXCOORD1" sets the TEXCOORD usage and returns a pointer to "1". `usage` is left alone when
// null is returned.
const char* ReadUsageName(const char* text, BYTE& usage) {
  for (const UsageName& u : kUsageNames) {
    size_t length = std::strlen(u.Name);
    if (std::strncmp(text, u.Name, length) != 0) continue;
    usage = u.Usage;
    return text + length;
  }
  return nullptr;
}
