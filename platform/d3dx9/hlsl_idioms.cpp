#include "platform/d3dx9/hlsl_idioms.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/d3dx9/effect_lexer.h"

namespace {

using Tokens = std::vector<EffectToken>;
constexpr size_t kNone = static_cast<size_t>(-1);

struct Edit {
  size_t Offset, Length;
  std::string Text;
};

bool IsText(const EffectToken& t, const char* text) {
  return t.Type != EffectToken::String && t.Type != EffectToken::End && t.Text == text;
}

size_t End(const EffectToken& t) { return t.Offset + t.Text.size(); }

// The text between two offsets on one line: copies of an expression must not add line breaks.
std::string OneLine(const std::string& text, size_t from, size_t to) {
  std::string s = text.substr(from, to - from);
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

size_t LineBreaks(const std::string& text, size_t from, size_t to) {
  return static_cast<size_t>(std::count(text.begin() + static_cast<long>(from), text.begin() + static_cast<long>(to), '\n'));
}

// The token that opens the bracket closed at `close`, kNone when there is none.
size_t OpeningOf(const Tokens& t, size_t close) {
  int depth = 0;
  for (size_t i = close + 1; i-- > 0;) {
    const std::string& s = t[i].Text;
    if (t[i].Type != EffectToken::Punct) continue;
    if (s == ")" || s == "]" || s == "}") ++depth;
    if ((s == "(" || s == "[" || s == "{") && --depth == 0) return i;
  }
  return kNone;
}

// The token that closes the bracket opened at `open`, kNone when there is none.
size_t ClosingOf(const Tokens& t, size_t open) {
  int depth = 0;
  for (size_t i = open; i < t.size() && t[i].Type != EffectToken::End; ++i) {
    const std::string& s = t[i].Text;
    if (t[i].Type != EffectToken::Punct) continue;
    if (s == "(" || s == "[" || s == "{") ++depth;
    if ((s == ")" || s == "]" || s == "}") && --depth == 0) return i;
  }
  return kNone;
}

// The next token at bracket depth 0 from `from` that is `text`; kNone when a bracket closes first.
size_t NextAtDepth0(const Tokens& t, size_t from, const char* text) {
  int depth = 0;
  for (size_t i = from; i < t.size() && t[i].Type != EffectToken::End; ++i) {
    const std::string& s = t[i].Text;
    if (t[i].Type == EffectToken::Punct) {
      if (depth == 0 && s == text) return i;
      if (s == "(" || s == "[" || s == "{") ++depth;
      if (s == ")" || s == "]" || s == "}") {
        if (depth == 0) return kNone;
        --depth;
      }
    }
  }
  return kNone;
}

bool IsStatementKeyword(const std::string& s) {
  static const char* const kWords[] = {"return", "if", "while", "for", "switch", "else", "do", "case"};
  for (const char* w : kWords)
    if (s == w) return true;
  return false;
}

// The first token of the postfix expression (names, member accesses, indexing, calls, brackets) that ends
// with token `last`; kNone when there is none.
size_t OperandStart(const Tokens& t, size_t last) {
  size_t i = last;
  for (;;) {
    if (IsText(t[i], "]") || IsText(t[i], ")")) {
      size_t open = OpeningOf(t, i);
      if (open == kNone) return kNone;
      bool index = IsText(t[open], "[");
      if (index) {
        if (open == 0) return kNone;
        i = open - 1;
        continue;
      }
      i = open;
      if (open > 0 && t[open - 1].Type == EffectToken::Ident && !IsStatementKeyword(t[open - 1].Text)) i = open - 1;
    } else if (t[i].Type != EffectToken::Ident || IsStatementKeyword(t[i].Text)) {
      return kNone;
    }
    if (i >= 2 && IsText(t[i - 1], ".") &&
        (t[i - 2].Type == EffectToken::Ident || IsText(t[i - 2], "]") || IsText(t[i - 2], ")"))) {
      i -= 2;
      continue;
    }
    return i;
  }
}

// "_m02_m12" / "_13_23": the (row, column) pairs, empty when `s` is no matrix swizzle.
std::vector<std::pair<int, int>> MatrixSwizzle(const std::string& s) {
  std::vector<std::pair<int, int>> elements;
  size_t i = 0;
  while (i < s.size() && elements.size() < 4) {
    if (s[i] != '_') return {};
    bool zeroBased = i + 1 < s.size() && s[i + 1] == 'm';
    size_t digits = i + (zeroBased ? 2 : 1);
    if (digits + 2 > s.size()) return {};
    char lowest = zeroBased ? '0' : '1';
    char r = s[digits], c = s[digits + 1];
    if (r < lowest || r > lowest + 3 || c < lowest || c > lowest + 3) return {};
    elements.emplace_back(r - lowest, c - lowest);
    i = digits + 2;
  }
  return i == s.size() ? elements : std::vector<std::pair<int, int>>{};
}

std::string Element(const std::string& matrix, std::pair<int, int> e) {
  return "(" + matrix + ")[" + std::to_string(e.first) + "][" + std::to_string(e.second) + "]";
}

// m._11_21_31 reads float3(m[0][0], m[1][0], m[2][0]); `m._11_22 op= v;` assigns element by element from a
// temporary. glslang lacks matrix swizzles with several elements (and its optimiser crashes on some).
void MatrixSwizzles(const std::string& text, const Tokens& t, std::vector<Edit>& edits) {
  static const char* const kAssignments[] = {"=", "+=", "-=", "*=", "/="};
  static const char* const kComponents[] = {".x", ".y", ".z", ".w"};
  for (size_t i = 2; i + 1 < t.size(); ++i) {
    if (!IsText(t[i - 1], ".") || t[i].Type != EffectToken::Ident) continue;
    std::vector<std::pair<int, int>> elements = MatrixSwizzle(t[i].Text);
    if (elements.empty()) continue;
    size_t start = OperandStart(t, i - 2);
    if (start == kNone) continue;
    std::string matrix = OneLine(text, t[start].Offset, End(t[i - 2]));
    const char* assignment = nullptr;
    for (const char* a : kAssignments)
      if (IsText(t[i + 1], a)) assignment = a;
    bool statementStart = start == 0 || IsText(t[start - 1], ";") || IsText(t[start - 1], "{") ||
                          IsText(t[start - 1], "}") || IsText(t[start - 1], ")") || IsText(t[start - 1], "else");
    std::string vector = elements.size() == 1 ? "float" : "float" + std::to_string(elements.size());
    if (assignment && statementStart) {
      size_t semicolon = NextAtDepth0(t, i + 2, ";");
      if (semicolon == kNone) continue;
      std::string value = text.substr(End(t[i + 1]), t[semicolon].Offset - End(t[i + 1]));
      std::string block = "{ " + vector + " dx9_mask = (" + value + ");";
      for (size_t k = 0; k < elements.size(); ++k)
        block += " " + Element(matrix, elements[k]) + " " + assignment + " dx9_mask" + (elements.size() > 1 ? kComponents[k] : "") + ";";
      edits.push_back({t[start].Offset, End(t[semicolon]) - t[start].Offset, block + " }"});
      continue;
    }
    std::string read = elements.size() == 1 ? "" : vector;
    read += "(";
    for (size_t k = 0; k < elements.size(); ++k) read += (k ? ", " : "") + Element(matrix, elements[k]);
    read += ")";
    edits.push_back({t[start].Offset, End(t[i]) - t[start].Offset,
                     read + std::string(LineBreaks(text, t[start].Offset, End(t[i])), '\n')});
  }
}

// `float4(a, b) = ddx(v);` assigns the components of the value to the constructor's arguments in order (an
// l-value the Direct3D compiler takes from shader model 3): `dx9_split4(ddx(v), a, b);`, whose overloads the
// translator adds for the argument types.
void ConstructorAssignments(const std::string& text, const Tokens& t, std::vector<Edit>& edits) {
  static const char* const kTypes[] = {"float2", "float3", "float4", "half2", "half3", "half4"};
  for (size_t i = 0; i + 3 < t.size(); ++i) {
    const char* type = nullptr;
    for (const char* k : kTypes)
      if (IsText(t[i], k)) type = k;
    if (!type || !IsText(t[i + 1], "(")) continue;
    bool statementStart = i == 0 || IsText(t[i - 1], ";") || IsText(t[i - 1], "{") || IsText(t[i - 1], "}") ||
                          IsText(t[i - 1], ")") || IsText(t[i - 1], "else");
    size_t close = ClosingOf(t, i + 1);
    if (!statementStart || close == kNone || !IsText(t[close + 1], "=")) continue;
    size_t semicolon = NextAtDepth0(t, close + 2, ";");
    if (semicolon == kNone || semicolon == close + 2) continue;
    std::string value = text.substr(End(t[close + 1]), t[semicolon].Offset - End(t[close + 1]));
    std::string targets = text.substr(End(t[i + 1]), t[close].Offset - End(t[i + 1]));
    edits.push_back({t[i].Offset, End(t[semicolon]) - t[i].Offset,
                     std::string("dx9_split") + type[std::strlen(type) - 1] + "(" + value + ", " + targets + ");"});
  }
}

// A positive integer literal, 0 otherwise.
unsigned Count(const EffectToken& t) {
  if (t.Type != EffectToken::Number || t.Text.find_first_not_of("0123456789") != std::string::npos) return 0;
  long n = std::atol(t.Text.c_str());
  return n > 0 && n <= 65536 ? static_cast<unsigned>(n) : 0;
}

// Integer constants an array size may name: `static const int N = 2;`, `const uint Taps = 5;`.
std::map<std::string, unsigned> NamedCounts(const Tokens& t) {
  std::map<std::string, unsigned> counts;
  for (size_t i = 1; i + 4 < t.size(); ++i)
    if (IsText(t[i - 1], "const") && (IsText(t[i], "int") || IsText(t[i], "uint")) && t[i + 1].Type == EffectToken::Ident &&
        IsText(t[i + 2], "=") && Count(t[i + 3]) && IsText(t[i + 4], ";"))
      counts[t[i + 1].Text] = Count(t[i + 3]);
  return counts;
}

// An array size: a positive literal or a named constant; 0 otherwise.
unsigned SizeAt(const EffectToken& token, const std::map<std::string, unsigned>& named) {
  auto found = token.Type == EffectToken::Ident ? named.find(token.Text) : named.end();
  return found != named.end() ? found->second : Count(token);
}

// The sizes `[2][N]` from `at`; `at` ends past them.
std::vector<unsigned> Dimensions(const Tokens& t, size_t& at, const std::map<std::string, unsigned>& named) {
  std::vector<unsigned> dimensions;
  while (IsText(t[at], "[") && SizeAt(t[at + 1], named) && IsText(t[at + 2], "]")) {
    dimensions.push_back(SizeAt(t[at + 1], named));
    at += 3;
  }
  return dimensions;
}

// An array of scalars or vectors the source declares (`float3 a[2]`): its sizes, and its components in memory
// order as element accesses (a[0][0] .. a[1][2]).
struct ArrayDeclaration {
  std::string Name;
  std::vector<unsigned> Dimensions;
  unsigned Columns = 1; // of a vector element; 1 for scalars

  size_t Components() const {
    size_t n = Columns;
    for (unsigned d : Dimensions) n *= d;
    return n;
  }
  std::string Component(size_t k) const {
    std::string column = Columns > 1 ? "[" + std::to_string(k % Columns) + "]" : "";
    k /= Columns;
    std::string indices;
    for (size_t d = Dimensions.size(); d-- > 0; k /= Dimensions[d])
      indices.insert(0, "[" + std::to_string(k % Dimensions[d]) + "]");
    return Name + indices + column;
  }
};

// The arrays by name. Names are file-wide: an array and a vector of one name in two functions are not
// written by hand.
using ArrayMap = std::map<std::string, ArrayDeclaration>;

ArrayMap ArrayDeclarations(const Tokens& t, const std::map<std::string, unsigned>& named) {
  ArrayMap arrays;
  for (size_t i = 0; i + 4 < t.size(); ++i) {
    unsigned rows = 1, columns = 1;
    if (!IsText(t[i + 2], "[") || t[i + 1].Type != EffectToken::Ident || t[i].Type != EffectToken::Ident ||
        !IsNumericTypeName(t[i].Text, &rows, &columns) || rows != 1)
      continue;
    size_t at = i + 2;
    std::vector<unsigned> dimensions = Dimensions(t, at, named);
    if (dimensions.empty() || IsText(t[at], "[")) continue; // a size we cannot read
    arrays[t[i + 1].Text] = {t[i + 1].Text, std::move(dimensions), columns};
  }
  return arrays;
}

// Whether a cast `(T)name` or `(T[N])name` may have an array operand: only then are the arrays worth reading.
bool CastsAName(const Tokens& t) {
  for (size_t i = 1; i + 1 < t.size(); ++i)
    if (IsText(t[i], ")") && t[i + 1].Type == EffectToken::Ident &&
        (IsText(t[i - 1], "]") || (t[i - 1].Type == EffectToken::Ident && IsNumericTypeName(t[i - 1].Text))))
      return true;
  return false;
}

// `(float4)a` of an array `float a[4]` (or `float2 a[2]`) becomes `float4(a[0], a[1], a[2], a[3])`, and
// `(float)a` its first element: Direct3D casts an array to a scalar, vector or matrix type from its first
// components in memory order when it has at least as many. glslang has no such cast.
void ArrayToValueCasts(const Tokens& t, const ArrayMap& arrays, std::vector<Edit>& edits) {
  if (arrays.empty()) return;
  for (size_t i = 0; i + 4 < t.size(); ++i) {
    unsigned rows = 1, columns = 1;
    if (!IsText(t[i], "(") || t[i + 1].Type != EffectToken::Ident || !IsNumericTypeName(t[i + 1].Text, &rows, &columns) ||
        !IsText(t[i + 2], ")") || t[i + 3].Type != EffectToken::Ident || IsText(t[i + 4], "[") || IsText(t[i + 4], ".") ||
        IsText(t[i + 4], "(") || (i > 0 && IsText(t[i - 1], ".")))
      continue;
    auto found = arrays.find(t[i + 3].Text);
    if (found == arrays.end() || found->second.Components() < rows * columns) continue;
    std::string value = t[i + 1].Text + "(";
    for (unsigned k = 0; k < rows * columns; ++k) value += (k ? ", " : "") + found->second.Component(k);
    edits.push_back({t[i].Offset, End(t[i + 3]) - t[i].Offset, value + ")"});
  }
}

// `= (int[4])v;` becomes `= { (int)(dx9_element(v, 0)), ... };`: glslang cannot cast to an array. Direct3D
// casts a vector component by component and a scalar to every element; the translator's dx9_element overloads
// take either. An array operand (`(int[2])a`) gives its first components.
void ArrayCasts(const std::string& text, const Tokens& t, const ArrayMap& arrays, std::vector<Edit>& edits) {
  for (size_t i = 1; i + 6 < t.size(); ++i) {
    unsigned size = Count(t[i + 3]);
    if (!IsText(t[i - 1], "=") || !IsText(t[i], "(") || t[i + 1].Type != EffectToken::Ident ||
        !IsNumericTypeName(t[i + 1].Text) || !IsText(t[i + 2], "[") || !size || !IsText(t[i + 4], "]") ||
        !IsText(t[i + 5], ")"))
      continue;
    size_t semicolon = NextAtDepth0(t, i + 6, ";");
    if (semicolon == kNone || semicolon == i + 6) continue;
    std::string operand = OneLine(text, t[i + 6].Offset, t[semicolon].Offset);
    auto array = semicolon == i + 7 ? arrays.find(t[i + 6].Text) : arrays.end();
    if (array != arrays.end() && array->second.Components() < size) continue;
    std::string list = "{";
    for (unsigned k = 0; k < size; ++k)
      list += (k ? ", (" : " (") + t[i + 1].Text + ")(" +
              (array != arrays.end() ? array->second.Component(k) : "dx9_element((" + operand + "), " + std::to_string(k) + ")") +
              ")";
    list += " }" + std::string(LineBreaks(text, t[i].Offset, t[semicolon].Offset), '\n');
    edits.push_back({t[i].Offset, t[semicolon].Offset - t[i].Offset, list});
  }
}


// The token past a declarator's semantics, register bindings and annotations that start at `at`.
size_t PastDeclaratorExtras(const Tokens& t, size_t at) {
  for (;;) {
    if (IsText(t[at], ":") && t[at + 1].Type == EffectToken::Ident) {
      at += 2;
      if (IsText(t[at], "(")) {
        size_t close = ClosingOf(t, at);
        if (close == kNone) return at;
        at = close + 1;
      }
    } else if (IsText(t[at], "<")) {
      while (t[at].Type != EffectToken::End && !IsText(t[at], ">")) ++at;
      if (t[at].Type == EffectToken::End) return at;
      ++at;
    } else {
      return at;
    }
  }
}

// The text ranges of the items of the initialiser list between braces `open` and `close`, separators left
// out; `nested`: some item is itself a braced list.
std::vector<std::pair<size_t, size_t>> ListItems(const std::string& text, const Tokens& t, size_t open, size_t close,
                                                 bool& nested) {
  std::vector<std::pair<size_t, size_t>> items;
  size_t itemBegin = End(t[open]);
  int depth = 0;
  for (size_t k = open + 1; k < close; ++k) {
    const std::string& s = t[k].Text;
    if (t[k].Type != EffectToken::Punct) continue;
    if (s == "{" && depth == 0) nested = true;
    if (s == "(" || s == "[" || s == "{") ++depth;
    if (s == ")" || s == "]" || s == "}") --depth;
    if (s == "," && depth == 0) {
      items.emplace_back(itemBegin, t[k].Offset);
      itemBegin = End(t[k]);
    }
  }
  if (text.find_first_not_of(" \t\r\n", itemBegin) < t[close].Offset) items.emplace_back(itemBegin, t[close].Offset);
  return items;
}

// `float2 o[2] = {1, 2, 3, 4};` and `float m[2][2] = {1, 2, 3, 4};` get the braces and constructors the
// Direct3D compiler lets authors leave out, in every declaration form: globals and locals, with qualifiers,
// semantics, annotations, and sizes given by named constants. The items keep their text and line breaks.
void BraceElidedInitialisers(const std::string& text, const Tokens& t, const std::map<std::string, unsigned>& named,
                             std::vector<Edit>& edits) {
  size_t declared = kNone; // the type of the declaration being read: `float2 a[2] = {...}, b[2] = {...};`
  for (size_t i = 0; i + 3 < t.size(); ++i) {
    if (IsText(t[i], ";")) declared = kNone;
    unsigned rows = 1, columns = 1;
    bool typed = t[i].Type == EffectToken::Ident && IsNumericTypeName(t[i].Text, &rows, &columns);
    if (typed && t[i + 1].Type == EffectToken::Ident) declared = i;
    size_t typeToken = typed ? i : IsText(t[i], ",") && declared != kNone ? declared : kNone;
    if (typeToken == kNone || t[i + 1].Type != EffectToken::Ident || !IsText(t[i + 2], "[")) continue;
    if (!typed) IsNumericTypeName(t[typeToken].Text, &rows, &columns);
    size_t at = i + 2;
    std::vector<unsigned> dimensions = Dimensions(t, at, named);
    at = PastDeclaratorExtras(t, at);
    if (dimensions.empty() || !IsText(t[at], "=") || !IsText(t[at + 1], "{")) continue;
    size_t open = at + 1, close = ClosingOf(t, open);
    if (close == kNone) continue;
    // A list that already has inner braces is left as written.
    bool nested = false;
    std::vector<std::pair<size_t, size_t>> items = ListItems(text, t, open, close, nested);
    unsigned elements = 1;
    for (unsigned d : dimensions) elements *= d;
    unsigned components = rows * columns;
    bool byComponent = items.size() == size_t(elements) * components && (components > 1 || dimensions.size() > 1);
    bool byElement = !byComponent && items.size() == elements && dimensions.size() > 1;
    if (nested || (!byComponent && !byElement)) continue;
    // Group sizes in items: each array level, then (by component) the element's constructor.
    std::vector<size_t> groups;
    size_t inner = byComponent ? components : 1;
    for (size_t d = dimensions.size(); d-- > 1;) groups.insert(groups.begin(), inner *= dimensions[d]);
    std::string out = "{";
    for (size_t k = 0; k < items.size(); ++k) {
      for (size_t g : groups)
        if (k % g == 0) out += "{";
      if (byComponent && components > 1 && k % components == 0) out += t[typeToken].Text + "(";
      out += text.substr(items[k].first, items[k].second - items[k].first);
      if (byComponent && components > 1 && (k + 1) % components == 0) out += ")";
      for (size_t g = groups.size(); g-- > 0;)
        if ((k + 1) % groups[g] == 0) out += "}";
      if (k + 1 < items.size()) out += ",";
    }
    out += text.substr(items.back().second, End(t[close]) - items.back().second);
    edits.push_back({t[open].Offset, End(t[close]) - t[open].Offset, out});
  }
}

// The shape of a value in an initialiser list: a scalar, a vector or matrix (Components > 1, built by its
// type's constructor), an array (Count copies of Elements[0]) or a struct (its members).
struct Shape {
  std::string Type;
  unsigned Components = 1, Count = 0;
  std::vector<Shape> Elements; // an array's element, or a struct's members
  bool IsStruct = false;

  unsigned Scalars() const {
    unsigned n = IsStruct ? 0 : Count ? Count * Elements[0].Scalars() : Components;
    if (IsStruct)
      for (const Shape& m : Elements) n += m.Scalars();
    return n;
  }
  unsigned Leaves() const {
    unsigned n = IsStruct ? 0 : Count ? Count * Elements[0].Leaves() : 1;
    if (IsStruct)
      for (const Shape& m : Elements) n += m.Leaves();
    return n;
  }
  // The braced list, or constructor, of the items from `k` on: one per scalar (`byComponent`) or per leaf.
  std::string Braced(const std::vector<std::string>& items, size_t& k, bool byComponent) const {
    if (Count || IsStruct) {
      std::string out = "{";
      for (unsigned e = 0; e < (Count ? Count : Elements.size()); ++e)
        out += (e ? "," : "") + Elements[Count ? 0 : e].Braced(items, k, byComponent);
      return out + "}";
    }
    if (Components == 1 || !byComponent) return items[k++];
    std::string out = Type + "(";
    for (unsigned c = 0; c < Components; ++c) out += (c ? "," : "") + items[k++];
    return out + ")";
  }
};

// `T name[2][3]` around a shape: arrays of arrays, outermost first.
Shape ArrayOf(Shape element, const std::vector<unsigned>& dimensions) {
  for (size_t d = dimensions.size(); d-- > 0;) {
    Shape array;
    array.Count = dimensions[d];
    array.Elements.push_back(std::move(element));
    element = std::move(array);
  }
  return element;
}

// The structs the source defines whose members are numeric or structs defined before, with their shapes.
std::map<std::string, Shape> StructShapes(const Tokens& t, const std::map<std::string, unsigned>& named) {
  std::map<std::string, Shape> structs;
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (!IsText(t[i], "struct") || t[i + 1].Type != EffectToken::Ident || !IsText(t[i + 2], "{")) continue;
    size_t close = ClosingOf(t, i + 2);
    if (close == kNone) continue;
    Shape shape;
    shape.IsStruct = true;
    bool readable = true;
    for (size_t at = i + 3; at < close && readable;) {
      while (at < close && t[at].Type == EffectToken::Ident &&
             (t[at].Text == "row_major" || t[at].Text == "column_major" || t[at].Text == "linear" ||
              t[at].Text == "centroid" || t[at].Text == "nointerpolation" || t[at].Text == "noperspective"))
        ++at;
      unsigned rows = 1, columns = 1;
      auto nested = structs.find(t[at].Text);
      Shape member;
      if (t[at].Type == EffectToken::Ident && IsNumericTypeName(t[at].Text, &rows, &columns)) {
        member.Type = t[at].Text;
        member.Components = rows * columns;
      } else if (nested != structs.end()) {
        member = nested->second;
      } else {
        readable = false;
        break;
      }
      ++at;
      for (;;) { // `float2 a, b[2] : TEXCOORD0;`
        if (t[at].Type != EffectToken::Ident) {
          readable = false;
          break;
        }
        ++at;
        std::vector<unsigned> dimensions = Dimensions(t, at, named);
        if (IsText(t[at], "[")) {
          readable = false;
          break;
        }
        shape.Elements.push_back(ArrayOf(member, dimensions));
        at = PastDeclaratorExtras(t, at);
        if (IsText(t[at], ";")) break;
        if (!IsText(t[at], ",")) {
          readable = false;
          break;
        }
        ++at;
      }
      ++at;
    }
    if (readable && !shape.Elements.empty()) structs[t[i + 1].Text] = std::move(shape);
  }
  return structs;
}

// `Light lights[2] = { 0, 0, 1, 0.5, 1, 0, 0, 0.25 };` of `struct Light { float3 Dir; float Power; }`: the
// Direct3D compiler fills structs, their arrays and their members' vectors from a flat list, one item per
// scalar or per member; glslang needs `{ {float3(0, 0, 1), 0.5}, ... }`. Structs and arrays of them, globals
// and locals, with qualifiers, semantics and annotations.
void StructInitialisers(const std::string& text, const Tokens& t, const std::map<std::string, unsigned>& named,
                        std::vector<Edit>& edits) {
  std::map<std::string, Shape> structs = StructShapes(t, named);
  if (structs.empty()) return;
  for (size_t i = 0; i + 3 < t.size(); ++i) {
    auto found = t[i].Type == EffectToken::Ident ? structs.find(t[i].Text) : structs.end();
    if (found == structs.end() || t[i + 1].Type != EffectToken::Ident || (i > 0 && IsText(t[i - 1], "struct"))) continue;
    size_t at = i + 2;
    Shape shape = ArrayOf(found->second, Dimensions(t, at, named));
    at = PastDeclaratorExtras(t, at);
    if (!IsText(t[at], "=") || !IsText(t[at + 1], "{")) continue;
    size_t open = at + 1, close = ClosingOf(t, open);
    if (close == kNone) continue;
    bool nested = false;
    std::vector<std::string> items;
    for (const auto& range : ListItems(text, t, open, close, nested))
      items.push_back(text.substr(range.first, range.second - range.first));
    bool byComponent = items.size() == shape.Scalars();
    if (nested || (!byComponent && items.size() != shape.Leaves())) continue;
    size_t k = 0;
    edits.push_back({t[open].Offset, End(t[close]) - t[open].Offset, shape.Braced(items, k, byComponent)});
  }
}

// `cbuffer Name : register(b0) { float4 Tint; float Gain; };` in an fx_2_0 effect: the members are ordinary
// parameters, so the block's own text goes (lines kept). `cbuffer` used as a name is left alone.
void ConstantBufferBlocks(const std::string& text, const Tokens& t, std::vector<Edit>& edits) {
  for (size_t i = 0; i + 2 < t.size(); ++i) {
    if (t[i].Type != EffectToken::Ident || (t[i].Text != "cbuffer" && t[i].Text != "tbuffer") ||
        t[i + 1].Type != EffectToken::Ident || (i > 0 && IsText(t[i - 1], ".")))
      continue;
    size_t open = i + 2;
    if (IsText(t[open], ":")) // register(bN)
      while (t[open].Type != EffectToken::End && !IsText(t[open], "{") && !IsText(t[open], ";")) ++open;
    if (!IsText(t[open], "{")) continue;
    size_t close = ClosingOf(t, open);
    if (close == kNone) continue;
    size_t end = IsText(t[close + 1], ";") ? close + 1 : close;
    edits.push_back({t[i].Offset, End(t[open]) - t[i].Offset, std::string(LineBreaks(text, t[i].Offset, End(t[open])), '\n')});
    edits.push_back({t[close].Offset, End(t[end]) - t[close].Offset, ""});
  }
}

// Applies edits that do not overlap an earlier one; false when there were none.
bool Apply(std::string& text, std::vector<Edit> edits) {
  if (edits.empty()) return false;
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.Offset < b.Offset; });
  std::string out;
  size_t at = 0;
  for (const Edit& e : edits) {
    if (e.Offset < at) continue; // inside an earlier edit: the next round sees it again
    out.append(text, at, e.Offset - at);
    out += e.Text;
    at = e.Offset + e.Length;
  }
  out.append(text, at, std::string::npos);
  text = std::move(out);
  return true;
}

} // namespace

std::string RewriteHlslIdioms(const std::string& source) {
  std::string text = source;
  // An edit inside another waits for the next round; nesting deeper than this is not written by hand.
  for (int round = 0; round < 8; ++round) {
    Tokens t = LexEffect(text);
    std::vector<Edit> edits;
    MatrixSwizzles(text, t, edits);
    std::map<std::string, unsigned> named = NamedCounts(t);
    ArrayMap arrays = CastsAName(t) ? ArrayDeclarations(t, named) : ArrayMap();
    ArrayCasts(text, t, arrays, edits);
    ArrayToValueCasts(t, arrays, edits);
    BraceElidedInitialisers(text, t, named, edits);
    StructInitialisers(text, t, named, edits);
    ConstantBufferBlocks(text, t, edits);
    ConstructorAssignments(text, t, edits);
    if (!Apply(text, std::move(edits))) break;
  }
  return text;
}
