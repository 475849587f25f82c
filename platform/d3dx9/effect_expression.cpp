/*
 * Turns effect tokens into an expression tree and folds that tree into a flat vector of doubles.
 * ParseExpression runs a recursive descent parser that advances the caller's token position;
 * EvaluateExpression then walks the finished tree and asks a caller-supplied lookup for the value
 * of a name. The two stages share only the ExpressionNode tree, so one tree can be evaluated again
 * with another lookup. Both stages keep the first error they meet and let it stop the rest of the
 * work. Values carry no type: scalars, vectors and arrays are all just a list of components.
 */
#include "platform/d3dx9/effect_expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <map>

namespace {

// Conditional and UnaryLevel each add one to Depth, so a pair of round brackets costs two. The
// outermost expression already uses 2, which lets 49 nested pairs reach 100, while the 50th fails.
// The limit protects the call stack here and also in the evaluator, which recurses over the same
// tree.
constexpr int kMaxDepth = 100;


// Each method reads one grammar level and leaves At on the first token it did not use. Errors are
// not thrown: Failed is set once, and the loops test it so that the parser unwinds.
class ExpressionParser {
 public:
  ExpressionParser(const std::vector<EffectToken>& tokens, size_t& at, bool stopAtGreater)
      : Tokens(tokens), At(at), StopAtGreater(stopAtGreater) {}

  // Success means only that an expression was read, not that the tokens ran out, so the caller
  // must check what follows. On failure node may hold a half-built tree.
  bool Parse(ExpressionNode& node, std::string& error) {
    node = Conditional();
    error = Failed;
    return Failed.empty();
  }

 private:
  const std::vector<EffectToken>& Tokens;
  // This is the caller's own position, so progress is visible outside even when parsing fails.
  size_t& At;
  bool StopAtGreater;
  std::string Failed;
  int Depth = 0;

  // Reading past the end gives the last token again, so lookahead needs no bounds checks. This
  // relies on a list that is not empty and finishes with an End token, because loops and direct
  // Tokens[At++] reads stop only when a token no longer matches.
  const EffectToken& Peek(size_t ahead = 0) const {
    size_t i = std::min(At + ahead, Tokens.size() - 1);
    return Tokens[i];
  }
  // The type test keeps a string or number token from passing as punctuation that has the same
  // text.
  bool Is(const char* text, size_t ahead = 0) const {
    const EffectToken& t = Peek(ahead);
    return (t.Type == EffectToken::Punct || t.Type == EffectToken::Ident) && t.Text == text;
  }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    ++At;
    return true;
  }
  void Expect(const char* text) {
    if (!Accept(text)) Fail(std::string("expected '") + text + "'");
  }
  // Only the first message is kept, since later ones are mostly consequences of it. It must be
  // called before At moves on, because the message quotes the current token.
  void Fail(const std::string& message) {
    if (!Failed.empty()) return;
    const EffectToken& t = Peek();
    Failed = message + (t.Type == EffectToken::End ? " at end of input" : " near '" + t.Text + "'");
  }

  ExpressionNode Conditional() {
    // The early return leaves Depth raised, which does no harm because Failed is now set and the
    // parse is over.
    if (++Depth > kMaxDepth) {
      Fail("expression nested too deeply");
      return {};
    }
    ExpressionNode c = BinaryLevel(0);
    if (Failed.empty() && Accept("?")) {
      ExpressionNode n;
      n.Type = ExpressionNode::Conditional;
      n.Children.push_back(std::move(c));
      n.Children.push_back(Conditional());
      Expect(":");
      // Recursing for the last branch makes the operator group to the right: a ? b : c ? d : e
      // reads as a ? b : (c ? d : e).
      n.Children.push_back(Conditional());
      c = std::move(n);
    }
    --Depth;
    return c;
  }

  // A higher number binds tighter, and -1 means the token ends the expression. With StopAtGreater
  // set, the tokens that begin with '>' also give -1 and stay unread for the caller.
  int Precedence(const EffectToken& t) const {
    static const std::map<std::string, int> kTable = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    if (t.Type != EffectToken::Punct) return -1;
    if (StopAtGreater && (t.Text == ">" || t.Text == ">=" || t.Text == ">>")) return -1;
    auto it = kTable.find(t.Text);
    return it == kTable.end() ? -1 : it->second;
  }

  // Operators of one level and above combine left to right; the operands on the right bind tighter and are read by
  // the next level, so recursion is bounded by the number of levels, not by the length of the chain.
  ExpressionNode BinaryLevel(int minPrecedence) {
    ExpressionNode left = UnaryLevel();
    ExpressionNode chain;
    chain.Type = ExpressionNode::Binary;
    while (Failed.empty()) {
      int p = Precedence(Peek());
      if (p < 0 || p < minPrecedence) break;
      if (chain.Children.empty()) chain.Children.push_back(std::move(left));
      // Children always holds one entry more than Operators. Precedence never rises along a chain,
      // because a tighter operator is taken by the operand on its left: 2*3+4*5 becomes the
      // children 2, 3 and (4*5) with the operators * and +, so a plain left-to-right fold is
      // correct.
      chain.Operators.push_back(Tokens[At++].Text);
      chain.Children.push_back(BinaryLevel(p + 1));
    }
    return chain.Children.empty() ? left : chain;
  }

  ExpressionNode UnaryLevel() {
    ExpressionNode n;
    if (++Depth > kMaxDepth) {
      Fail("expression nested too deeply");
      return n;
    }
    if (Is("-") || Is("+") || Is("!") || Is("~")) {
      n.Type = ExpressionNode::Unary;
      n.Text = Tokens[At++].Text;
      n.Children.push_back(UnaryLevel());
    } else if (Is("(") && Peek(1).Type == EffectToken::Ident && IsNumericTypeName(Peek(1).Text) && Is(")", 2)) {
      n.Type = ExpressionNode::Cast;
      n.Text = Peek(1).Text;
      At += 3;
      n.Children.push_back(UnaryLevel());
    } else {
      // Postfix runs inside the unary level, so -v.x negates the component x rather than swizzling
      // a negated vector.
      n = Postfix(Primary());
    }
    --Depth;
    return n;
  }

  ExpressionNode Postfix(ExpressionNode n) {
    // Each index or swizzle wraps the value in one more node: as deep as brackets, so bounded as they are.
    for (int levels = Depth; Failed.empty(); ++levels) {
      // This loop does not recurse, but evaluating the nested nodes it builds does, so their
      // number has to count against the same limit.
      if (levels > kMaxDepth) {
        Fail("expression nested too deeply");
        break;
      }
      if (Accept("[")) {
        ExpressionNode index;
        index.Type = ExpressionNode::Index;
        index.Children.push_back(std::move(n));
        index.Children.push_back(Conditional());
        Expect("]");
        n = std::move(index);
      } else if (Is(".") && Peek(1).Type == EffectToken::Ident) {
        ExpressionNode swizzle;
        swizzle.Type = ExpressionNode::Swizzle;
        swizzle.Text = Peek(1).Text;
        At += 2;
        swizzle.Children.push_back(std::move(n));
        n = std::move(swizzle);
      } else {
        break;
      }
    }
    return n;
  }

  ExpressionNode Primary() {
    ExpressionNode n;
    const EffectToken& t = Peek();
    if (t.Type == EffectToken::Number) {
      n.Type = ExpressionNode::Number;
      n.Value = ParseNumber(t.Text);
      ++At;
    } else if (t.Type == EffectToken::String) {
      n.Type = ExpressionNode::String;
      // The first and last characters are the quotes. Text shorter than two characters gives an
      // empty string.
      n.Text = t.Text.size() >= 2 ? t.Text.substr(1, t.Text.size() - 2) : std::string();
      ++At;
      while (Peek().Type == EffectToken::String) { // adjacent strings concatenate
        const std::string& more = Tokens[At++].Text;
        n.Text += more.size() >= 2 ? more.substr(1, more.size() - 2) : std::string();
      }
    } else if (t.Type == EffectToken::Ident) {
      n.Text = t.Text;
      ++At;
      if (Accept("(")) {
        n.Type = ExpressionNode::Call;
        Arguments(n, ")");
      } else {
        n.Type = ExpressionNode::Name;
      }
    } else if (Accept("(")) {
      n = Conditional();
      Expect(")");
    } else if (Accept("{")) {
      n.Type = ExpressionNode::List;
      Arguments(n, "}");
    } else {
      Fail("expected a value");
    }
    return n;
  }

  // Reads the items of a call or a list up to the closing token, which it consumes. No items at
  // all is valid, as in f() or {}.
  void Arguments(ExpressionNode& n, const char* close) {
    if (Accept(close)) return;
    while (Failed.empty()) {
      n.Children.push_back(Conditional());
      if (Accept(close)) return;
      if (Accept(",")) {
        if (Accept(close)) return; // a trailing comma in an initialiser list
        continue;
      }
      Fail(std::string("expected ',' or '") + close + "'");
    }
  }

  static double ParseNumber(const std::string& text) {
    std::string digits = text;
    while (!digits.empty() && std::strchr("fFhHlLuU", digits.back())) digits.pop_back();
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
      return static_cast<double>(std::strtoull(digits.c_str(), nullptr, 16));
    // strtod reports no error here: text it cannot read gives 0. It takes the decimal point from
    // the current C locale.
    return std::strtod(digits.c_str(), nullptr);
  }
};

using Values = std::vector<double>;

// Applies f component by component; a scalar operand is repeated, a longer vector is cut to the shorter one.
template <typename F>
Values Componentwise(const Values& a, const Values& b, F f) {
  // With a scalar the longer size wins, so 2 * (1,2,3) gives (2,4,6). Two vectors of 3 and 4
  // components give 3.
  size_t n = (a.size() == 1 || b.size() == 1) ? std::max(a.size(), b.size()) : std::min(a.size(), b.size());
  Values out(n);
  for (size_t i = 0; i < n; ++i) out[i] = f(a[a.size() == 1 ? 0 : i], b[b.size() == 1 ? 0 : i]);
  return out;
}

// Walks the tree depth first, each Eval filling its out vector. Error is sticky and makes later
// Eval calls return at once, so an instance serves one evaluation. The lookup is held by reference
// and must outlive the object.
class Evaluator {
 public:
  Evaluator(const ExpressionLookup& lookup) : Lookup(lookup) {}
  std::string Error;

  // elements receives the array size reported by the lookup and is written only for a Name node.
  // Index is the one case that asks for it.
  bool Eval(const ExpressionNode& n, Values& out, unsigned* elements = nullptr) {
    if (!Error.empty()) return false;
    switch (n.Type) {
      case ExpressionNode::Number:
        out.assign(1, n.Value);
        return true;
      case ExpressionNode::String:
        return Fail("a string is not a number");
      case ExpressionNode::Name: {
        unsigned count = 0;
        // The two literals are tested before the lookup, so a caller cannot redefine them.
        if (EqualNoCase(n.Text, "true")) {
          out.assign(1, 1.0);
        } else if (EqualNoCase(n.Text, "false")) {
          out.assign(1, 0.0);
        } else if (!Lookup || !Lookup(n.Text, out, count)) {
          return Fail("unknown name '" + n.Text + "'");
        }
        if (elements) *elements = count;
        return true;
      }
      case ExpressionNode::Unary:
        return EvalUnary(n, out);
      case ExpressionNode::Binary:
        return EvalBinary(n, out);
      case ExpressionNode::Conditional: {
        Values c, a, b;
        // Both branches are evaluated whatever the condition says, so an error in the branch not
        // picked still fails the whole expression.
        if (!Eval(n.Children[0], c) || !Eval(n.Children[1], a) || !Eval(n.Children[2], b)) return false;
        if (c.empty() || a.empty() || b.empty()) return Fail("empty value in '?:'");
        out.resize(std::max(a.size(), b.size()));
        for (size_t i = 0; i < out.size(); ++i) {
          // The choice is made per component, and a shorter operand repeats its last one. For
          // (1,0) ? (5,6,7) : 9 the picks are 5, 9 and 9, as the third component reuses the
          // condition's 0.
          bool pick = c[std::min(i, c.size() - 1)] != 0;
          out[i] = pick ? a[std::min(i, a.size() - 1)] : b[std::min(i, b.size() - 1)];
        }
        return true;
      }
      case ExpressionNode::List: {
        out.clear();
        for (const ExpressionNode& child : n.Children) {
          Values v;
          if (!Eval(child, v)) return false;
          out.insert(out.end(), v.begin(), v.end());
        }
        return true;
      }
      case ExpressionNode::Cast:
      case ExpressionNode::Call:
        return EvalCall(n, out);
      case ExpressionNode::Index: {
        Values base, index;
        unsigned count = 0;
        if (!Eval(n.Children[0], base, &count) || !Eval(n.Children[1], index)) return false;
        // For an array a step is one whole element: 12 values in 3 elements give a stride of 4, so
        // index 2 copies values 8 to 11. Otherwise the stride is 1 and the index picks a single
        // component. That is how a second index on an element works, since its base is no longer a
        // Name.
        size_t stride = count > 1 ? base.size() / count : 1;
        // A fraction is dropped, and a negative or empty index reads element 0.
        size_t i = index.empty() ? 0 : static_cast<size_t>(std::max(0.0, index[0]));
        if (stride == 0 || (i + 1) * stride > base.size()) return Fail("index out of range");
        out.assign(base.begin() + static_cast<long>(i * stride), base.begin() + static_cast<long>((i + 1) * stride));
        return true;
      }
      case ExpressionNode::Swizzle: {
        Values base;
        if (!Eval(n.Children[0], base)) return false;
        out.clear();
        for (char c : n.Text) {
          // The letter set is chosen for each character separately, so both may be mixed in one
          // swizzle. A scalar accepts any of the eight letters and repeats its value: 5.xxx gives
          // (5,5,5).
          const char* set = std::strchr("xyzw", c) ? "xyzw" : "rgba";
          const char* p = std::strchr(set, c);
          size_t i = p ? static_cast<size_t>(p - set) : 4;
          if (!p || (i >= base.size() && base.size() != 1)) return Fail("invalid swizzle '." + n.Text + "'");
          out.push_back(base[base.size() == 1 ? 0 : i]);
        }
        return true;
      }
    }
    return false;
  }

 private:
  const ExpressionLookup& Lookup;

  bool Fail(const std::string& message) {
    if (Error.empty()) Error = message;
    return false;
  }

  bool EvalUnary(const ExpressionNode& n, Values& out) {
    if (!Eval(n.Children[0], out)) return false;
    // A unary plus matches none of the tests and leaves the value as it is. The ~ operator works
    // on a 64-bit integer, so ~5 gives -6.
    for (double& v : out) {
      if (n.Text == "-") v = -v;
      if (n.Text == "!") v = v == 0 ? 1.0 : 0.0;
      if (n.Text == "~") v = static_cast<double>(~static_cast<long long>(v));
    }
    return true;
  }

  // Folds the chain from the left, with out as the running result: 2*3+4*5 goes 2, 6, 26. Each
  // operand is evaluated, so && and || do not short-circuit. Passing out as both input and output
  // works because Componentwise builds a new vector before the assignment.
  bool EvalBinary(const ExpressionNode& n, Values& out) {
    if (!Eval(n.Children[0], out)) return false;
    for (size_t i = 0; i < n.Operators.size(); ++i) {
      Values right;
      if (!Eval(n.Children[i + 1], right) || !Apply(n.Operators[i], out, right, out)) return false;
    }
    return true;
  }

  // Comparisons and logic give 1 or 0. Bitwise operators drop the fraction first, and shift counts
  // keep only their low five bits, so 1 << 33 gives 2. An operator added to the table in
  // Precedence needs a branch here too, or it ends in the Fail below.
  bool Apply(const std::string& op, const Values& a, const Values& b, Values& out) {
    auto asInt = [](double v) { return static_cast<long long>(v); };
    if (op == "+") out = Componentwise(a, b, [](double x, double y) { return x + y; });
    else if (op == "-") out = Componentwise(a, b, [](double x, double y) { return x - y; });
    else if (op == "*") out = Componentwise(a, b, [](double x, double y) { return x * y; });
    else if (op == "/") out = Componentwise(a, b, [](double x, double y) { return x / y; });
    else if (op == "%") out = Componentwise(a, b, [](double x, double y) { return std::fmod(x, y); });
    else if (op == "<") out = Componentwise(a, b, [](double x, double y) { return x < y ? 1.0 : 0.0; });
    else if (op == ">") out = Componentwise(a, b, [](double x, double y) { return x > y ? 1.0 : 0.0; });
    else if (op == "<=") out = Componentwise(a, b, [](double x, double y) { return x <= y ? 1.0 : 0.0; });
    else if (op == ">=") out = Componentwise(a, b, [](double x, double y) { return x >= y ? 1.0 : 0.0; });
    else if (op == "==") out = Componentwise(a, b, [](double x, double y) { return x == y ? 1.0 : 0.0; });
    else if (op == "!=") out = Componentwise(a, b, [](double x, double y) { return x != y ? 1.0 : 0.0; });
    else if (op == "&&") out = Componentwise(a, b, [](double x, double y) { return x != 0 && y != 0 ? 1.0 : 0.0; });
    else if (op == "||") out = Componentwise(a, b, [](double x, double y) { return x != 0 || y != 0 ? 1.0 : 0.0; });
    else if (op == "|") out = Componentwise(a, b, [&](double x, double y) { return static_cast<double>(asInt(x) | asInt(y)); });
    else if (op == "&") out = Componentwise(a, b, [&](double x, double y) { return static_cast<double>(asInt(x) & asInt(y)); });
    else if (op == "^") out = Componentwise(a, b, [&](double x, double y) { return static_cast<double>(asInt(x) ^ asInt(y)); });
    else if (op == "<<") out = Componentwise(a, b, [&](double x, double y) { return static_cast<double>(asInt(x) << (asInt(y) & 31)); });
    else if (op == ">>") out = Componentwise(a, b, [&](double x, double y) { return static_cast<double>(asInt(x) >> (asInt(y) & 31)); });
    else return Fail("operator '" + op + "' in a constant");
    return true;
  }

  // Handles casts and calls alike, a cast being a call with one argument. Arguments are evaluated
  // before the name is examined, so an error inside one is reported ahead of an unknown function.
  bool EvalCall(const ExpressionNode& n, Values& out) {
    std::vector<Values> args(n.Children.size());
    for (size_t i = 0; i < args.size(); ++i)
      if (!Eval(n.Children[i], args[i])) return false;
    unsigned rows = 0, columns = 0;
    if (IsNumericTypeName(n.Text, &rows, &columns)) {
      size_t size = static_cast<size_t>(rows) * columns;
      out.clear();
      for (const Values& a : args) out.insert(out.end(), a.begin(), a.end());
      // Repeating a single value has to come before the size test, which would otherwise reject
      // it. For a type of four components, one value fills all four, six are cut to four and two
      // are an error.
      if (out.size() == 1) out.assign(size, out[0]);
      if (out.size() < size) return Fail("too few values for " + n.Text);
      out.resize(size);
      // Comparing prefixes covers the vector and matrix forms of a type as well. Integers truncate
      // toward zero, so -2.7 becomes -2, and for bool a non-zero value becomes 1.
      bool integer = n.Text.compare(0, 3, "int") == 0 || n.Text.compare(0, 4, "uint") == 0 ||
                     n.Text.compare(0, 5, "dword") == 0;
      bool boolean = n.Text.compare(0, 4, "bool") == 0;
      for (double& v : out) v = boolean ? (v != 0 ? 1.0 : 0.0) : integer ? std::trunc(v) : v;
      return true;
    }
    using Unary = double (*)(double);
    // The lambdas pick the double overload of each maths function and give the entries one pointer
    // type. frac is relative to the floor, so -0.25 gives 0.75.
    static const std::map<std::string, Unary> kUnary = {
        {"sin", [](double x) { return std::sin(x); }},       {"cos", [](double x) { return std::cos(x); }},
        {"tan", [](double x) { return std::tan(x); }},       {"sqrt", [](double x) { return std::sqrt(x); }},
        {"abs", [](double x) { return std::fabs(x); }},      {"floor", [](double x) { return std::floor(x); }},
        {"ceil", [](double x) { return std::ceil(x); }},     {"exp", [](double x) { return std::exp(x); }},
        {"log", [](double x) { return std::log(x); }},       {"frac", [](double x) { return x - std::floor(x); }},
        {"radians", [](double x) { return x * 0.017453292519943295; }},
        {"degrees", [](double x) { return x * 57.29577951308232; }},
        {"saturate", [](double x) { return std::min(1.0, std::max(0.0, x)); }}};
    auto unary = kUnary.find(n.Text);
    // With the wrong number of arguments a known name falls through to the error at the end, as do
    // the functions below.
    if (unary != kUnary.end() && args.size() == 1) {
      out = args[0];
      for (double& v : out) v = unary->second(v);
      return true;
    }
    auto dot = [](const Values& a, const Values& b) {
      double sum = 0;
      for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += a[i] * b[i];
      return sum;
    };
    if (args.size() == 1 && (n.Text == "length" || n.Text == "normalize")) {
      double length = std::sqrt(dot(args[0], args[0]));
      out = n.Text == "length" ? Values{length} : args[0];
      // A zero vector is returned unchanged, which avoids dividing by 0. For (3,4) the length is 5
      // and the result is (0.6,0.8).
      if (n.Text == "normalize" && length > 0)
        for (double& v : out) v /= length;
      return true;
    }
    if (args.size() == 2 && n.Text == "dot") {
      out = {dot(args[0], args[1])};
      return true;
    }
    if (args.size() == 2 && (n.Text == "min" || n.Text == "max" || n.Text == "pow")) {
      out = Componentwise(args[0], args[1], [&](double x, double y) {
        return n.Text == "min" ? std::min(x, y) : n.Text == "max" ? std::max(x, y) : std::pow(x, y);
      });
      return true;
    }
    return Fail("'" + n.Text + "(...)' is not a constant");
  }
};

} // namespace

// On return at stands on the first unread token. On failure it stays where the parser stopped, so
// a caller that wants to retry must save the old position.
bool ParseExpression(const std::vector<EffectToken>& tokens, size_t& at, ExpressionNode& node, std::string& error,
                     bool stopAtGreater) {
  return ExpressionParser(tokens, at, stopAtGreater).Parse(node, error);
}

// values is meaningful only when the result is true, since a failed run may leave partial
// components in it. error is overwritten in both cases and is empty on success.
bool EvaluateExpression(const ExpressionNode& node, const ExpressionLookup& lookup, std::vector<double>& values,
                        std::string& error) {
  Evaluator e(lookup);
  bool ok = e.Eval(node, values);
  error = e.Error;
  return ok;
}
