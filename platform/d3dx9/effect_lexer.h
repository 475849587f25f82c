#pragma once
// Tokens of preprocessed effect text, with their offsets so that the parser can blank out what is not HLSL.
#include <string>
#include <vector>

struct EffectToken {
  enum Kind { Ident, Number, String, Punct, Directive, End };
  Kind Type = End;
  std::string Text;
  size_t Offset = 0;
  int Line = 1; // line in the preprocessed text
  bool SpaceBefore = false;
};

// Always ends with an End token. A number directly followed by a swizzle (1.xxx) stops before the dot.
std::vector<EffectToken> LexEffect(const std::string& text);

// Effect keywords, state names and enum values are not case-sensitive.
bool EqualNoCase(const std::string& a, const char* b);

// True for the HLSL numeric type names: float, half4, int3x3, bool2, double, uint, dword, vector, matrix ...
// `components` receives rows * columns (vector = 4, matrix = 16).
bool IsNumericTypeName(const std::string& name, unsigned* rows = nullptr, unsigned* columns = nullptr);
