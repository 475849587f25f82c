#include "platform/d3dx9/private_globals.h"

#include <map>
#include <set>
#include <vector>

#include "platform/d3dx9/effect_lexer.h"

namespace {

using Tokens = std::vector<EffectToken>;

const char kPrefix[] = "dx9_private_";

bool Is(const EffectToken& t, const char* text) { return t.Type == EffectToken::Punct && t.Text == text; }

bool IsAssignment(const EffectToken& t) {
  static const char* const kOperators[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", "&=", "|=", "^="};
  for (const char* o : kOperators)
    if (Is(t, o)) return true;
  return false;
}

// The HLSL type of a numeric parameter, "" when it cannot be spelled (strings, objects, unnamed structs).
std::string TypeText(const EffectType& type) {
  if (type.Class == D3DXPC_STRUCT) return type.StructName;
  const char* base = type.Type == D3DXPT_FLOAT ? "float" : type.Type == D3DXPT_INT ? "int" : type.Type == D3DXPT_BOOL ? "bool" : nullptr;
  if (!base) return "";
  switch (type.Class) {
    case D3DXPC_SCALAR: return base;
    case D3DXPC_VECTOR: return base + std::to_string(type.Columns);
    case D3DXPC_MATRIX_ROWS:
    case D3DXPC_MATRIX_COLUMNS: return base + std::to_string(type.Rows) + "x" + std::to_string(type.Columns);
    default: return "";
  }
}

// A function body: its tokens [Open, Close] and the names its parameters declare.
struct Body {
  size_t Open, Close;
  size_t DeclarationStart; // the first token of the function
  std::set<std::string> Parameters;
};

// The bodies of the functions of the source, in order. Struct bodies and global initialisers are no bodies.
std::vector<Body> FunctionBodies(const Tokens& t) {
  std::vector<Body> bodies;
  size_t declaration = 0; // the first token after the last top-level ';' or '}'
  for (size_t i = 0; i < t.size() && t[i].Type != EffectToken::End; ++i) {
    if (Is(t[i], ";")) {
      declaration = i + 1;
      continue;
    }
    if (!Is(t[i], "{")) continue;
    int depth = 0;
    size_t close = i;
    for (; close < t.size() && t[close].Type != EffectToken::End; ++close) {
      if (Is(t[close], "{")) ++depth;
      if (Is(t[close], "}") && --depth == 0) break;
    }
    if (t[close].Type == EffectToken::End) break;
    // A function: `name ( ... ) [: SEMANTIC] {`.
    size_t j = i;
    while (j > declaration && !Is(t[j - 1], ")")) --j;
    bool function = j > declaration && i > declaration && !Is(t[i - 1], "=");
    if (function) {
      Body b{i, close, declaration, {}};
      int parens = 0;
      size_t open = j - 1;
      for (; open > declaration; --open) {
        if (Is(t[open], ")")) ++parens;
        if (Is(t[open], "(") && --parens == 0) break;
      }
      for (size_t k = open + 1; k + 1 < j; ++k)
        if (t[k].Type == EffectToken::Ident &&
            (Is(t[k + 1], ",") || Is(t[k + 1], ")") || Is(t[k + 1], ":") || Is(t[k + 1], "=") || Is(t[k + 1], "[")))
          b.Parameters.insert(t[k].Text);
      bodies.push_back(b);
    }
    i = close;
    declaration = close + 1;
  }
  return bodies;
}

// Whether argument `index` of a call of `function` is an out or inout parameter: of sincos, modf and frexp, or
// of a function of the effect (any overload).
bool IsOutArgument(const EffectModel& model, const std::string& function, size_t index) {
  if (function == "sincos") return index >= 1;
  if (function == "modf" || function == "frexp") return index == 1;
  for (const EffectFunction& f : model.Functions) {
    if (f.Name != function || index >= f.Parameters.size()) continue;
    const EffectFunctionParameter& p = f.Parameters[index];
    for (const EffectToken& q : LexEffect(model.ShaderSource.substr(p.Begin, p.End - p.Begin)))
      if (q.Type == EffectToken::Ident && (q.Text == "out" || q.Text == "inout")) return true;
  }
  return false;
}

// Whether the use at token i is a whole argument of a call that writes it.
bool IsPassedOut(const EffectModel& model, const Tokens& t, size_t i, size_t bodyOpen) {
  size_t index = 0;
  int depth = 0;
  for (size_t k = i; k-- > bodyOpen;) {
    if (Is(t[k], ")") || Is(t[k], "]")) ++depth;
    if (Is(t[k], "(") || Is(t[k], "[")) {
      if (depth-- > 0) continue;
      return Is(t[k], "(") && k > 0 && t[k - 1].Type == EffectToken::Ident && IsOutArgument(model, t[k - 1].Text, index);
    }
    if (depth == 0 && Is(t[k], ",")) ++index;
    if (depth == 0 && (Is(t[k], ";") || Is(t[k], "{") || Is(t[k], "}"))) return false;
  }
  return false;
}

// Whether token i, a use of a name, is written: assigned (through members and indices) or incremented.
bool IsWritten(const Tokens& t, size_t i) {
  if (i > 0 && (Is(t[i - 1], "++") || Is(t[i - 1], "--"))) return true;
  size_t k = i + 1;
  while (t[k].Type != EffectToken::End) {
    if (Is(t[k], ".") && t[k + 1].Type == EffectToken::Ident) {
      k += 2;
    } else if (Is(t[k], "[")) {
      int depth = 0;
      for (; t[k].Type != EffectToken::End; ++k) {
        if (Is(t[k], "[")) ++depth;
        if (Is(t[k], "]") && --depth == 0) break;
      }
      ++k;
    } else {
      break;
    }
  }
  return IsAssignment(t[k]) || Is(t[k], "++") || Is(t[k], "--");
}

// The array sizes of a parameter's declaration as written (`[2][N]`): the model keeps a 2-D array as one of
// all its elements, which glslang will not assign to the copy. Empty when the name is declared no array.
std::string DeclaredDimensions(const std::string& source, const Tokens& t, const std::vector<Body>& bodies,
                               const std::string& name) {
  size_t body = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    while (body < bodies.size() && i > bodies[body].Close) ++body;
    if (body < bodies.size() && i >= bodies[body].Open) {
      i = bodies[body].Close;
      continue;
    }
    if (t[i].Type != EffectToken::Ident || t[i].Text != name || !Is(t[i + 1], "[") || (i > 0 && Is(t[i - 1], ".")))
      continue;
    size_t end = i + 1;
    while (Is(t[end], "[")) {
      int depth = 0;
      for (; t[end].Type != EffectToken::End; ++end) {
        if (Is(t[end], "[")) ++depth;
        if (Is(t[end], "]") && --depth == 0) break;
      }
      if (t[end].Type == EffectToken::End) return "";
      ++end;
    }
    std::string dimensions = source.substr(t[i + 1].Offset, t[end - 1].Offset + 1 - t[i + 1].Offset);
    for (char& c : dimensions)
      if (c == '\n' || c == '\r') c = ' ';
    return dimensions;
  }
  return "";
}

} // namespace

std::string WithPrivateGlobalCopies(const std::string& source, const EffectModel& model) {
  Tokens t = LexEffect(source);
  std::vector<Body> bodies = FunctionBodies(t);
  std::map<std::string, const EffectParameter*> candidates;
  for (const EffectParameter& p : model.Parameters)
    if (p.Type.IsNumeric() && !TypeText(p.Type).empty()) candidates[p.Name] = &p;
  // One pass over the bodies: the uses of each parameter, whether one writes it, the first body using it.
  struct Uses {
    std::vector<size_t> Tokens;
    size_t FirstBody = 0;
    bool Written = false;
  };
  std::map<std::string, Uses> uses;
  for (size_t b = 0; b < bodies.size(); ++b)
    for (size_t i = bodies[b].Open; i < bodies[b].Close; ++i) {
      if (t[i].Type != EffectToken::Ident || (i > 0 && Is(t[i - 1], ".")) || !candidates.count(t[i].Text) ||
          bodies[b].Parameters.count(t[i].Text))
        continue;
      auto found = uses.find(t[i].Text);
      if (found == uses.end()) found = uses.emplace(t[i].Text, Uses{{}, b, false}).first;
      found->second.Tokens.push_back(i);
      found->second.Written = found->second.Written || IsWritten(t, i) || IsPassedOut(model, t, i, bodies[b].Open);
    }
  // The copies' declarations go before the first function that uses them; the uses name the copies.
  std::map<size_t, std::pair<size_t, std::string>> edits; // offset -> (length replaced, text)
  for (const auto& entry : uses) {
    if (!entry.second.Written || bodies[entry.second.FirstBody].DeclarationStart == 0) continue;
    const EffectParameter& p = *candidates[entry.first];
    size_t start = bodies[entry.second.FirstBody].DeclarationStart;
    while (t[start].Type == EffectToken::Directive) ++start; // a directive keeps its line to itself
    std::string array = p.Type.Elements ? DeclaredDimensions(source, t, bodies, p.Name) : "";
    if (p.Type.Elements && array.empty()) array = "[" + std::to_string(p.Type.Elements) + "]";
    edits[t[start].Offset].second += "static " + TypeText(p.Type) + " " + kPrefix + p.Name + array + " = " + p.Name + "; ";
    for (size_t i : entry.second.Tokens) edits[t[i].Offset] = {t[i].Text.size(), kPrefix + p.Name};
  }
  if (edits.empty()) return source;
  std::string out;
  size_t at = 0;
  for (const auto& e : edits) {
    out.append(source, at, e.first - at);
    out += e.second.second;
    at = e.first + e.second.first;
  }
  return out + source.substr(at);
}
