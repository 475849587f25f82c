/*
 * Renames calls to the listed HLSL intrinsics to a dx9_ prefix and puts in front of the source
 * generated overloads of those names for scalars, vectors and matrices. The entry point at the end
 * lexes the source, looks each called name up in a table, and has the text of its overloads built
 * once, on first use. Matrix overloads are mostly spelled as one call per row, since the rows are
 * vectors. The same scan adds matrix overloads of dx9_fmod and the dx9_split helpers when the
 * source mentions them.
 */
#include "platform/d3dx9/hlsl_intrinsics.h"

#include <cstring>
#include <set>
#include <vector>

#include "platform/d3dx9/effect_lexer.h"

namespace {

// Selects the branch of Overloads that writes the signatures and bodies. Within AnyAll, Vector and
// Custom the intrinsic's name also matters.
enum class Form {
  Unary,      // T f(T)
  Binary,     // T f(T, T)
  Ternary,    // T f(T, T, T)
  TwoOutputs, // sincos: void f(T, out T, out T)
  OneOutput,  // modf: T f(T, out T)
  AnyAll,     // bool f(T)
  Predicate,  // isnan, isinf, isfinite: boolN f(floatN), a matrix of 0 and 1 of a matrix
  Vector,     // normalize, reflect, refract, faceforward: glslang's vectors, Direct3D's scalars
  Custom,     // ldexp, frexp: written out for every type
};

struct Intrinsic {
  const char* Name;
  Form Shape;
};

// A new Unary, Binary or Ternary entry needs nothing but its row here. A new Vector or Custom
// entry needs its own name test in Overloads, or it gets the bodies of faceforward or frexp.
const Intrinsic kIntrinsics[] = {
    {"abs", Form::Unary},       {"acos", Form::Unary},      {"asin", Form::Unary},      {"atan", Form::Unary},
    {"ceil", Form::Unary},      {"cos", Form::Unary},       {"cosh", Form::Unary},      {"degrees", Form::Unary},
    {"exp", Form::Unary},       {"exp2", Form::Unary},      {"floor", Form::Unary},     {"frac", Form::Unary},
    {"log", Form::Unary},       {"log10", Form::Unary},     {"log2", Form::Unary},      {"radians", Form::Unary},
    {"round", Form::Unary},     {"rsqrt", Form::Unary},     {"saturate", Form::Unary},  {"sign", Form::Unary},
    {"sin", Form::Unary},       {"sinh", Form::Unary},      {"sqrt", Form::Unary},      {"tan", Form::Unary},
    {"tanh", Form::Unary},      {"trunc", Form::Unary},     {"ddx", Form::Unary},       {"ddy", Form::Unary},
    {"fwidth", Form::Unary},    {"atan2", Form::Binary},    {"max", Form::Binary},      {"min", Form::Binary},
    {"pow", Form::Binary},      {"step", Form::Binary},     {"clamp", Form::Ternary},   {"lerp", Form::Ternary},
    {"smoothstep", Form::Ternary}, {"sincos", Form::TwoOutputs}, {"modf", Form::OneOutput}, {"any", Form::AnyAll},
    {"all", Form::AnyAll},      {"normalize", Form::Vector}, {"reflect", Form::Vector}, {"refract", Form::Vector},
    {"faceforward", Form::Vector}, {"ldexp", Form::Custom}, {"frexp", Form::Custom},
    {"isnan", Form::Predicate}, {"isinf", Form::Predicate}, {"isfinite", Form::Predicate}};

// The result points into the static table, so equal names give the same address and the caller can
// use it as a set key. An unlisted name gives null.
const Intrinsic* Find(const std::string& name) {
  for (const Intrinsic& i : kIntrinsics)
    if (name == i.Name) return &i;
  return nullptr;
}

// Scalar and vectors together, for bodies whose text is the same at every width. Where the scalar
// needs its own formula, the shorter vector lists are written out instead.
const char* const kVectors[] = {"float", "float2", "float3", "float4"};

// Row() is the type of m[i]: a 2x3 matrix has Type() "float2x3" and Row() "float3".
struct Matrix {
  int Rows, Columns;
  std::string Type() const { return "float" + std::to_string(Rows) + "x" + std::to_string(Columns); }
  std::string Row() const { return "float" + std::to_string(Columns); }
};

std::vector<Matrix> Matrices() {
  std::vector<Matrix> list;
  for (int r = 2; r <= 4; ++r)
    for (int c = 2; c <= 4; ++c) list.push_back({r, c});
  return list;
}

// "f(a[0], b[0]), f(a[1], b[1])": the call row by row over the argument names.
std::string RowCalls(const std::string& f, const Matrix& m, const std::vector<std::string>& arguments) {
  std::string out;
  // The joined calls serve as the arguments of a matrix constructor, one row vector each. The name
  // passed in may be the intrinsic itself or a dx9_ overload.
  for (int i = 0; i < m.Rows; ++i) {
    out += (i ? ", " : "") + f + "(";
    for (size_t a = 0; a < arguments.size(); ++a) out += (a ? ", " : "") + arguments[a] + "[" + std::to_string(i) + "]";
    out += ")";
  }
  return out;
}

// The dx9_ overloads of one intrinsic.
std::string Overloads(const Intrinsic& in) {
  // Bodies call the plain name f while the overload is called d. The generated text is never
  // scanned for renaming, so f still reaches the built-in.
  const std::string f = in.Name, d = "dx9_" + f;
  std::string out;
  // Appends one single-line function to out, for instance "float3 dx9_max(float3 a, float3 b) {
  // return max(a, b); }".
  auto forward = [&](const std::string& t, const std::vector<std::string>& parameters, const std::string& call) {
    std::string list;
    for (size_t i = 0; i < parameters.size(); ++i) list += (i ? ", " : "") + parameters[i];
    out += t + " " + d + "(" + list + ") { return " + call + "; }\n";
  };
  switch (in.Shape) {
    case Form::Unary:
    case Form::Binary:
    case Form::Ternary: {
      // The operand count; the parameters are then named a, b and c in order.
      size_t n = in.Shape == Form::Unary ? 1 : in.Shape == Form::Binary ? 2 : 3;
      std::vector<std::string> names(n);
      for (size_t i = 0; i < n; ++i) names[i] = std::string(1, static_cast<char>('a' + i));
      auto parameters = [&](const std::string& t) {
        std::vector<std::string> list;
        for (const std::string& name : names) list.push_back(t + " " + name);
        return list;
      };
      std::string args;
      for (size_t i = 0; i < n; ++i) args += (i ? ", " : "") + names[i];
      for (const char* v : kVectors) forward(v, parameters(v), f + "(" + args + ")");
      for (const Matrix& m : Matrices()) forward(m.Type(), parameters(m.Type()), m.Type() + "(" + RowCalls(f, m, names) + ")");
      break;
    }
    case Form::TwoOutputs:
      for (const char* v : kVectors)
        out += std::string("void ") + d + "(" + v + " x, out " + v + " s, out " + v + " c) { sincos(x, s, c); }\n";
      for (const Matrix& m : Matrices()) {
        // Each row's results land in the row-sized locals rs and rc and are then copied into s[i]
        // and c[i].
        out += "void " + d + "(" + m.Type() + " x, out " + m.Type() + " s, out " + m.Type() + " c) { " + m.Row() + " rs, rc;";
        for (int i = 0; i < m.Rows; ++i)
          out += " sincos(x[" + std::to_string(i) + "], rs, rc); s[" + std::to_string(i) + "] = rs; c[" + std::to_string(i) + "] = rc;";
        out += " }\n";
      }
      break;
    case Form::OneOutput:
      for (const char* v : kVectors)
        out += std::string(v) + " " + d + "(" + v + " x, out " + v + " w) { return modf(x, w); }\n";
      for (const Matrix& m : Matrices()) {
        out += m.Type() + " " + d + "(" + m.Type() + " x, out " + m.Type() + " w) { " + m.Type() + " r; " + m.Row() + " rw;";
        for (int i = 0; i < m.Rows; ++i)
          out += " r[" + std::to_string(i) + "] = modf(x[" + std::to_string(i) + "], rw); w[" + std::to_string(i) + "] = rw;";
        out += " return r; }\n";
      }
      break;
    case Form::AnyAll: {
      // A matrix combines its rows' answers: any needs one true row, all needs every row true.
      const char* join = f == "any" ? " || " : " && ";
      // With a single component any and all agree, so both become a comparison with zero.
      for (const char* s : {"float", "int", "bool"}) forward("bool", {std::string(s) + " x"}, "x != 0");
      for (const char* v : {"float2", "float3", "float4", "bool2", "bool3", "bool4"}) forward("bool", {std::string(v) + " x"}, f + "(x)");
      for (const Matrix& m : Matrices()) {
        std::string rows;
        for (int i = 0; i < m.Rows; ++i) rows += (i ? join : "") + f + "(x[" + std::to_string(i) + "])";
        forward("bool", {m.Type() + " x"}, rows);
      }
      break;
    }
    case Form::Predicate:
      forward("bool", {"float x"}, f + "(x)");
      for (int n = 2; n <= 4; ++n)
        forward("bool" + std::to_string(n), {"float" + std::to_string(n) + " x"}, f + "(x)");
      for (const Matrix& m : Matrices()) {
        std::string rows;
        // The cast turns each row of bools into floats 0 or 1, giving "(float2)isnan(x[0]),
        // (float2)isnan(x[1])" for a 2x2 matrix.
        for (int i = 0; i < m.Rows; ++i) rows += (i ? ", (" : "(") + m.Row() + ")" + f + "(x[" + std::to_string(i) + "])";
        forward(m.Type(), {m.Type() + " x"}, m.Type() + "(" + rows + ")");
      }
      break;
    case Form::Vector:
      if (f == "normalize") {
        forward("float", {"float x"}, "x / abs(x)");
        for (const char* v : {"float2", "float3", "float4"}) forward(v, {std::string(v) + " x"}, "normalize(x)");
      } else if (f == "reflect") {
        // The vector formula i - 2 * dot(i, n) * n with the dot product reduced to i * n: i = 3, n
        // = 1 gives -3.
        forward("float", {"float i", "float n"}, "i - 2 * n * n * i");
        for (const char* v : {"float2", "float3", "float4"}) forward(v, {std::string(v) + " i", std::string(v) + " n"}, "reflect(i, n)");
      } else if (f == "refract") {
        // The tested term is the one under the square root; when negative there is no refracted
        // ray and the result is 0. For i = -1, n = 1, eta = 0.5 the term is 1 and the result is
        // -0.5 - (-0.5 + 1) * 1 = -1.
        forward("float", {"float i", "float n", "float eta"},
                "1 - eta * eta * (1 - n * i * n * i) < 0 ? 0 : eta * i - (eta * n * i + sqrt(1 - eta * eta * (1 - n * i * n * i))) * n");
        for (const char* v : {"float2", "float3", "float4"})
          forward(v, {std::string(v) + " i", std::string(v) + " n", "float eta"}, "refract(i, n, eta)");
      } else {
        forward("float", {"float n", "float i", "float ng"}, "ng * i < 0 ? n : -n");
        for (const char* v : {"float2", "float3", "float4"})
          forward(v, {std::string(v) + " n", std::string(v) + " i", std::string(v) + " ng"}, "faceforward(n, i, ng)");
      }
      break;
    case Form::Custom:
      // The else branch is frexp. There max(abs(x), 1e-30) keeps log2 finite at zero, and the
      // factor (x != 0) then clears the exponent. For x = 8, e = 3 + 1 = 4 and the mantissa is 8 /
      // 16 = 0.5.
      if (f == "ldexp") {
        for (const char* v : kVectors) forward(v, {std::string(v) + " x", std::string(v) + " e"}, "x * exp2(e)");
        // The rows call dx9_ldexp itself, so the vector overloads have to be written before these.
        for (const Matrix& m : Matrices())
          forward(m.Type(), {m.Type() + " x", m.Type() + " e"}, m.Type() + "(" + RowCalls(d, m, {"x", "e"}) + ")");
      } else {
        // The mantissa in [0.5, 1) with the sign of x, and the exponent; 0 gives 0 and 0.
        for (const char* v : kVectors)
          out += std::string(v) + " " + d + "(" + v + " x, out " + v + " e) { e = (x != 0) * (floor(log2(max(abs(x), 1e-30))) + 1); return x * exp2(-e); }\n";
        for (const Matrix& m : Matrices()) {
          out += m.Type() + " " + d + "(" + m.Type() + " x, out " + m.Type() + " e) { " + m.Type() + " r; " + m.Row() + " re;";
          for (int i = 0; i < m.Rows; ++i)
            out += " r[" + std::to_string(i) + "] = " + d + "(x[" + std::to_string(i) + "], re); e[" + std::to_string(i) + "] = re;";
          out += " return r; }\n";
        }
      }
      break;
  }
  return out;
}

// The overloads of dx9_splitN(value, out parts...): the value's components in order into parts of every
// combination of sizes that adds up to N.
std::string Splits(int n) {
  std::string out;
  std::vector<std::vector<int>> partitions{{}};
  // The list grows while it is walked, so it is indexed rather than iterated: push_back may move
  // the elements. For n = 3, {} yields {1}, {2}, {3}; {1} yields {1,1}, {1,2}; and so on. The
  // bound on the sum ends the growth.
  for (size_t k = 0; k < partitions.size(); ++k) {
    int sum = 0;
    for (int p : partitions[k]) sum += p;
    for (int p = 1; sum + p <= n; ++p) {
      std::vector<int> longer = partitions[k];
      longer.push_back(p);
      partitions.push_back(longer);
    }
  }
  static const char* const kComponents = "xyzw";
  for (const std::vector<int>& parts : partitions) {
    int sum = 0;
    for (int p : parts) sum += p;
    // Drops unfinished lists and the single part that is the whole vector. For n = 3 this leaves
    // {1,2}, {2,1} and {1,1,1}.
    if (sum != n || parts.size() < 2) continue;
    std::string signature = "void dx9_split" + std::to_string(n) + "(float" + std::to_string(n) + " v", body;
    int at = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
      std::string name = std::string(1, static_cast<char>('a' + k));
      signature += ", out " + std::string(parts[k] == 1 ? "float" : "float" + std::to_string(parts[k])) + " " + name;
      // Takes the next run of components from position at. Parts {1,2,1} of a float4 give a = v.x,
      // b = v.yz, c = v.w.
      body += " " + name + " = v." + std::string(kComponents + at, static_cast<size_t>(parts[k])) + ";";
      at += parts[k];
    }
    out += signature + ") {" + body + " }\n";
  }
  return out;
}

} // namespace

std::string WithDirect3DIntrinsics(const std::string& source) {
  std::string out, helpers;
  // Intrinsics whose overloads are already in helpers. The null entry, which no table row can
  // produce, marks the matrix overloads of dx9_fmod as written.
  std::set<const Intrinsic*> used;
  std::set<std::string> splits;
  size_t at = 0;
  std::vector<EffectToken> t = LexEffect(source);
  // Writing the bound as i + 1 keeps t[i + 1] valid and also copes with an empty token list, where
  // size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    // Only a name directly followed by "(" counts as a call, and one after "." is a member and
    // stays as it is. A variable called step is therefore untouched.
    const Intrinsic* in = t[i].Type == EffectToken::Ident && t[i + 1].Text == "(" && !(i > 0 && t[i - 1].Text == ".")
                              ? Find(t[i].Text)
                              : nullptr;
    if (!in && t[i].Text == "dx9_fmod" && used.insert(nullptr).second) {
      // The effect parser's own fmod (it keeps the sign of x) over matrices.
      for (const Matrix& m : Matrices())
        helpers += m.Type() + " dx9_fmod(" + m.Type() + " a, " + m.Type() + " b) { return " + m.Type() + "(" +
                   RowCalls("dx9_fmod", m, {"a", "b"}) + "); }\n";
    }
    // Ten characters are "dx9_split" plus one digit from 2 to 4, which becomes the vector size
    // passed to Splits.
    if (!in && t[i].Text.size() == 10 && t[i].Text.compare(0, 9, "dx9_split") == 0 && t[i].Text[9] >= '2' &&
        t[i].Text[9] <= '4' && splits.insert(t[i].Text).second)
      helpers += Splits(t[i].Text[9] - '0');
    if (!in) continue;
    if (used.insert(in).second) helpers += Overloads(*in);
    // Copies the source unchanged from the last rename up to this name. In "x = sin(y)" that is "x
    // = ", then dx9_sin is added and at moves to 7, leaving "(y)" for the next copy.
    out.append(source, at, t[i].Offset - at);
    out += "dx9_" + t[i].Text;
    at = t[i].Offset + t[i].Text.size();
  }
  // Every rename also adds helpers or follows one that did, so empty helpers mean that nothing was
  // changed.
  if (helpers.empty()) return source;
  // The #line directive restarts numbering after the helpers, so messages still give the line
  // numbers of the source passed in.
  return helpers + "#line 1\n" + out + source.substr(at);
}
