/*
 * Splits preprocessed effect text into tokens and offers the parser two helpers for names.
 * LexEffect makes one pass from front to back, takes each token's text as the slice between its
 * start offset and the point where its branch stopped, and leaves numeric literals to NumberEnd.
 * There is no error result: a character that fits nothing else becomes one-character punctuation,
 * which leaves complaints to the parser. IsNumericTypeName splits a type name into base and
 * dimensions without any token state.
 */
#include "platform/d3dx9/effect_lexer.h"

#include <cctype>
#include <cstring>

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// "xyzw" / "rgba" runs of 1..4 letters after a dot are swizzles, not float suffixes.
bool IsSwizzleAt(const std::string& s, size_t at) {
  // The whole identifier run is measured first, so 1.xxx has a swizzle but 1.xf has none, as f
  // belongs to neither letter set.
  size_t end = at;
  while (end < s.size() && IsIdentChar(s[end])) ++end;
  size_t n = end - at;
  if (n < 1 || n > 4) return false;
  bool xyzw = true, rgba = true;
  for (size_t i = at; i < end; ++i) {
    xyzw = xyzw && std::strchr("xyzw", s[i]);
    rgba = rgba && std::strchr("rgba", s[i]);
  }
  return xyzw || rgba;
}

size_t NumberEnd(const std::string& s, size_t i) {
  if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    i += 2;
    while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
  } else {
    while (i < s.size() && IsDigit(s[i])) ++i;
    // The dot is taken unless a swizzle follows: 1.f and 1.e5 stay one number, while 1.xxx ends
    // after the 1 and leaves .xxx for later tokens.
    if (i < s.size() && s[i] == '.' && !(i + 1 < s.size() && IsIdentStart(s[i + 1]) && IsSwizzleAt(s, i + 1))) {
      ++i;
      while (i < s.size() && IsDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      // An exponent counts only with a digit after its optional sign; otherwise i stays on the e,
      // which then starts an identifier.
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
      if (j < s.size() && IsDigit(s[j])) {
        i = j;
        while (i < s.size() && IsDigit(s[i])) ++i;
      }
    }
  }
  while (i < s.size() && std::strchr("fFhHlLuU", s[i]) && s[i] != '\0') ++i;
  return i;
}

} // namespace

std::vector<EffectToken> LexEffect(const std::string& s) {
  static const char* const kPuncts[] = {"<<=", ">>=", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>", "++",
                                        "--", "+=",  "-=",  "*=", "/=", "%=", "&=", "|=", "^=", "::"};
  std::vector<EffectToken> out;
  int line = 1;
  bool space = false;
  bool lineStart = true;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') {
      ++line;
      ++i;
      space = true;
      lineStart = true;
      continue;
    }
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      space = true;
      continue;
    }
    EffectToken t;
    t.Offset = i;
    t.Line = line;
    t.SpaceBefore = space;
    space = false;
    // Leading blanks keep lineStart set, so an indented # still opens a directive; elsewhere on a
    // line it is ordinary punctuation.
    if (c == '#' && lineStart) {
      while (i < s.size() && s[i] != '\n') ++i;
      t.Type = EffectToken::Directive;
    } else if (IsIdentStart(c)) {
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      t.Type = EffectToken::Ident;
    } else if (IsDigit(c) || (c == '.' && i + 1 < s.size() && IsDigit(s[i + 1]))) {
      i = NumberEnd(s, i);
      t.Type = EffectToken::Number;
    } else if (c == '"') {
      ++i;
      while (i < s.size() && s[i] != '"' && s[i] != '\n') i += (s[i] == '\\' && i + 1 < s.size()) ? 2 : 1;
      if (i < s.size() && s[i] == '"') ++i;
      t.Type = EffectToken::String;
    } else {
      size_t length = 1;
      // The longest operator wins whatever the table order: at <<= the match grows to 3
      // characters, and a lone + keeps length 1.
      for (const char* p : kPuncts) {
        size_t n = std::strlen(p);
        if (s.compare(i, n, p) == 0 && n > length) length = n;
      }
      i += length;
      t.Type = EffectToken::Punct;
    }
    lineStart = false;
    t.Text = s.substr(t.Offset, i - t.Offset);
    out.push_back(std::move(t));
  }
  // The End token sits at the text's size with an empty Text and the last line number, so errors
  // at the end still have a line.
  EffectToken end;
  end.Offset = s.size();
  end.Line = line;
  out.push_back(end);
  return out;
}

bool EqualNoCase(const std::string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool IsNumericTypeName(const std::string& name, unsigned* rows, unsigned* columns) {
  unsigned r = 1, c = 1;
  if (name == "vector") {
    c = 4;
  } else if (name == "matrix") {
    r = c = 4;
  } else {
    static const char* const kBases[] = {"float", "half", "double", "int", "uint", "bool", "dword", "min16float",
                                         "min10float", "min16int", "min12int", "min16uint"};
    size_t baseLength = 0;
    // The longest matching base wins, so the order of kBases is free. The rest must be empty, a
    // column count or rows x columns: int3x2 gives base int, 3 rows and 2 columns.
    for (const char* b : kBases) {
      size_t n = std::strlen(b);
      if (name.compare(0, n, b) == 0 && n > baseLength) baseLength = n;
    }
    if (baseLength == 0) return false;
    std::string rest = name.substr(baseLength);
    if (rest.size() == 1 && rest[0] >= '1' && rest[0] <= '4') {
      c = static_cast<unsigned>(rest[0] - '0');
    } else if (rest.size() == 3 && rest[0] >= '1' && rest[0] <= '4' && rest[1] == 'x' && rest[2] >= '1' &&
               rest[2] <= '4') {
      r = static_cast<unsigned>(rest[0] - '0');
      c = static_cast<unsigned>(rest[2] - '0');
    } else if (!rest.empty()) {
      return false;
    }
  }
  if (rows) *rows = r;
  if (columns) *columns = c;
  return true;
}
