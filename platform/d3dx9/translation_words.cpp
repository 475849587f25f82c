/*
 * Flattens a translation into DWORDs and reads it back. The shader code comes first behind its
 * word count, then the constant ranges and the sampler bindings, each list behind its entry count.
 * The reader takes the fields in the order the writer puts them, so the two must change together.
 */
#include "platform/d3dx9/translation_words.h"

void PutTranslation(std::vector<DWORD>& out, const HlslTranslation& t) {
  std::vector<DWORD> code = SerializeShaderCode(t.Code);
  out.push_back(static_cast<DWORD>(code.size()));
  out.insert(out.end(), code.begin(), code.end());
  out.push_back(static_cast<DWORD>(t.Constants.size()));
  for (const ShaderConstantRange& c : t.Constants) {
    PutString(out, c.Name);
    out.push_back(c.Register);
    out.push_back(c.Count);
  }
  out.push_back(static_cast<DWORD>(t.Samplers.size()));
  for (const ShaderSamplerBinding& s : t.Samplers) {
    PutString(out, s.Name);
    out.push_back(s.Stage);
  }
}

bool GetTranslation(WordReader& r, HlslTranslation& t) {
  DWORD codeWords = r.Word();
  // The stored count must fit the words left and match the code's own length before parsing.
  if (!r.Ok || codeWords == 0 || codeWords > r.Count - r.At || ShaderCodeSize(r.Words + r.At) != codeWords ||
      !ParseShaderCode(r.Words + r.At, t.Code)) {
    r.Ok = false;
    return false;
  }
  r.At += codeWords;
  DWORD constants = r.Word();
  // Stops at the end of the words, so a huge damaged count cannot grow the list.
  for (DWORD i = 0; r.Ok && i < constants && r.At < r.Count; ++i) {
    ShaderConstantRange c;
    c.Name = r.String();
    c.Register = r.Word();
    c.Count = r.Word();
    t.Constants.push_back(c);
  }
  DWORD samplers = r.Word();
  for (DWORD i = 0; r.Ok && i < samplers && r.At < r.Count; ++i) {
    ShaderSamplerBinding s;
    s.Name = r.String();
    s.Stage = r.Word();
    t.Samplers.push_back(s);
  }
  r.Ok = r.Ok && t.Constants.size() == constants && t.Samplers.size() == samplers;
  return r.Ok;
}
