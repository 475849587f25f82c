#include "platform/d3dx9/hlsl_vocabulary.h"

#include <cstring>
#include <vector>

#include "platform/d3dx9/effect_lexer.h"

namespace {

const char kRenamedKeywordPrefix[] = "dx9_kw_";

// glslang's keywords that shader model 2 and 3 code may use as names.
bool IsLaterKeyword(const std::string& s) {
  static const char* const kWords[] = {
      "line",    "point",         "triangle",    "lineadj",         "triangleadj",   "linear",      "centroid",
      "precise", "nointerpolation", "noperspective", "groupshared",   "snorm",         "unorm",       "cbuffer",
      "tbuffer", "sample",        "globallycoherent", "layout",     "Buffer",        "ConstantBuffer",
      "PointStream", "LineStream", "TriangleStream", "InputPatch",  "OutputPatch"};
  for (const char* w : kWords)
    if (s == w) return true;
  return false;
}

// The type as glslang must read it, "" when it reads it right: half, half2, half3x4 ... as float, float2,
// float3x4; one-component vectors (float1, int1, half1 ...) as scalars, which they are in Direct3D 9, swizzles,
// assignments to .x and compound assignments included (glslang's 1-vectors are no l-values there).
// Boolean matrices (bool2x2 ... bool4x4, what isnan of a matrix gives) as float matrices of 0 and 1: SPIR-V
// has no boolean matrices, and conditions, any and all read the float ones alike.
std::string AsGlslangType(const std::string& s) {
  static const char* const kScalars[] = {"float", "half", "int", "uint", "bool", "double", "dword"};
  for (const char* scalar : kScalars)
    if (s == std::string(scalar) + "1") return std::strcmp(scalar, "half") == 0 ? "float" : scalar;
  if (s.size() == 7 && s.compare(0, 4, "bool") == 0 && s[4] >= '2' && s[4] <= '4' && s[5] == 'x' && s[6] >= '2' &&
      s[6] <= '4')
    return "float" + s.substr(4);
  if (s.compare(0, 4, "half") != 0) return "";
  std::string rest = s.substr(4);
  bool shape = rest.empty() || (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') ||
               (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' && rest[2] <= '4');
  return shape ? "float" + rest : "";
}

} // namespace

std::string RewriteHlslVocabulary(const std::string& source) {
  std::string out;
  size_t at = 0;
  std::vector<EffectToken> tokens = LexEffect(source);
  for (size_t i = 0; i < tokens.size(); ++i) {
    const EffectToken& t = tokens[i];
    std::string replacement;
    if (t.Text == "in" && t.Type == EffectToken::Ident && tokens[i + 1].Type == EffectToken::Ident &&
        tokens[i + 1].Text != "out") {
      // `in` is every parameter's default; glslang alone reads `in float2 p : VPOS` as the whole gl_FragCoord,
      // without Direct3D's pixel-centre offset, where the parameter without it is the translator's VPOS.
      replacement = "  ";
    } else if (t.Type == EffectToken::Ident && IsLaterKeyword(t.Text)) {
      replacement = GlslangHlslName(t.Text);
    } else if (t.Type == EffectToken::Ident) {
      replacement = AsGlslangType(t.Text);
    } else if (t.Type == EffectToken::Number && (t.Text.back() == 'h' || t.Text.back() == 'H') &&
               t.Text.compare(0, 2, "0x") != 0 && t.Text.compare(0, 2, "0X") != 0) {
      replacement = t.Text.substr(0, t.Text.size() - 1);
    }
    if (replacement.empty()) continue;
    out.append(source, at, t.Offset - at);
    out += replacement;
    at = t.Offset + t.Text.size();
  }
  return out + source.substr(at);
}

std::string GlslangHlslName(const std::string& name) {
  return IsLaterKeyword(name) ? kRenamedKeywordPrefix + name : name;
}

std::string OriginalHlslName(const std::string& name) {
  size_t n = std::strlen(kRenamedKeywordPrefix);
  return name.compare(0, n, kRenamedKeywordPrefix) == 0 ? name.substr(n) : name;
}
