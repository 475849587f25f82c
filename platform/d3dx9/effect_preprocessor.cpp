/*
 * Turns effect source text into one preprocessed text, with a table giving the file and line each
 * output line came from. PreprocessSource seeds the macro table and starts Run, which splits the
 * text into logical lines, keeps the #if state and either obeys a directive or expands the line's
 * macros. Included files go through Run recursively on the same Preprocessor, so macros, output,
 * messages and expansion budget are shared by the whole include tree. Ordinary errors are
 * collected and processing goes on; passing a size or nesting bound sets Stopped, which ends the
 * line loops of every open file.
 */
#include "platform/d3dx9/effect_preprocessor.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"

namespace {

// Bounds that keep hostile input (recursive includes, macro bombs) from hanging or exhausting memory.
constexpr int kMaxIncludeDepth = 32;
// 32 MiB of output text, counted over the main file and its includes together.
constexpr size_t kMaxOutputBytes = 32u << 20;
// 1,048,576 tokens for a whole Preprocessor, not for one line; ExpansionBudget counts down from
// it.
constexpr size_t kMaxExpansionTokens = 1u << 20;
constexpr int kMaxExpansionDepth = 200;

// The macros a token came out of (it must not expand them again), as a shared list: adding one is cheap.
struct HideNode {
  std::string Name;
  std::shared_ptr<const HideNode> Next;
};
using HideSet = std::shared_ptr<const HideNode>;

// Walks the list from the latest expansion to the earliest; a null set hides nothing.
bool Hides(const HideSet& set, const std::string& name) {
  for (const HideNode* n = set.get(); n; n = n->Next.get())
    if (n->Name == name) return true;
  return false;
}

// A preprocessing token. Text is the exact spelling, quotes included for strings, and SpaceBefore
// records whether any whitespace preceded it, which is all Join needs to rebuild a line.
struct Token {
  enum Kind { Ident, Number, String, Punct };
  Kind Type = Punct;
  std::string Text;
  bool SpaceBefore = false;
  HideSet Hide;
};

// The cast matters: the ctype functions have undefined behaviour for negative values, which a
// plain char can hold for bytes above 127.
bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Splits text into tokens without ever failing: an unclosed quote runs to the end of the input,
// and an unknown character becomes a one-character Punct. Newlines count as whitespace, so a macro
// call joined from several lines is read as one.
std::vector<Token> Tokenize(const std::string& s) {
  static const char* const kPuncts[] = {"##", "<<=", ">>=", "&&", "||", "==", "!=", "<=", ">=", "<<", ">>",
                                        "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "::", "->"};
  std::vector<Token> out;
  size_t i = 0;
  bool space = false;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      ++i;
      continue;
    }
    Token t;
    t.SpaceBefore = space;
    space = false;
    size_t start = i;
    if (IsIdentStart(c)) {
      while (i < s.size() && IsIdentChar(s[i])) ++i;
      t.Type = Token::Ident;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      // pp-number: digits, letters, dots and signed exponents
      ++i;
      while (i < s.size()) {
        char d = s[i];
        // A sign belongs to the number only right after an e or E, so "1e+5" is one token while
        // "1+5" is three.
        if ((d == '+' || d == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E')) {
          ++i;
        } else if (IsIdentChar(d) || d == '.') {
          ++i;
        } else {
          break;
        }
      }
      t.Type = Token::Number;
    } else if (c == '"' || c == '\'') {
      ++i;
      while (i < s.size() && s[i] != c) i += (s[i] == '\\' && i + 1 < s.size()) ? 2 : 1;
      if (i < s.size()) ++i;
      t.Type = Token::String;
    } else {
      t.Type = Token::Punct;
      size_t length = 1;
      // Tries the whole table and keeps the longest match, so the order of the entries does not
      // matter: "<<=" wins over "<<" and "<=".
      for (const char* p : kPuncts) {
        size_t n = std::char_traits<char>::length(p);
        if (s.compare(i, n, p) == 0 && n > length) length = n;
      }
      i += length;
    }
    t.Text = s.substr(start, i - start);
    out.push_back(std::move(t));
  }
  return out;
}

// Rebuilds text from tokens. A run of whitespace shrinks to one space and leading space is
// dropped, so columns are not preserved, only lines.
std::string Join(const std::vector<Token>& tokens) {
  std::string out;
  for (const Token& t : tokens) {
    if (t.SpaceBefore && !out.empty()) out += ' ';
    out += t.Text;
  }
  return out;
}

// FunctionLike is separate from Params because a macro defined with "()" has no parameters yet
// still needs a call. Params excludes the variadic part, which Substitute addresses as index
// Params.size().
struct Macro {
  bool FunctionLike = false;
  bool Variadic = false;
  std::vector<std::string> Params;
  std::vector<Token> Body;
};

// Splits a file into logical lines: comments become a space, backslash-newline joins lines, and each physical
// line keeps its own entry (joined lines leave empty entries) so that numbering is preserved.
std::vector<std::string> LogicalLines(const std::string& text) {
  std::vector<std::string> lines(1);
  int pendingBlank = 0; // physical lines swallowed by a line continuation
  bool inBlock = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    std::string& line = lines.back();
    if (inBlock) {
      if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
        inBlock = false;
        ++i;
        line += ' ';
      } else if (c == '\n') {
        // Newlines inside a block comment still open an entry each, so the code after the comment
        // keeps its physical line number.
        lines.emplace_back();
      }
      continue;
    }
    if (c == '\\' && (i + 1 < text.size()) && (text[i + 1] == '\n' || text[i + 1] == '\r')) {
      ++i;
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++pendingBlank;
      continue;
    }
    if (c == '\r') continue;
    if (c == '\n') {
      for (; pendingBlank > 0; --pendingBlank) lines.emplace_back();
      lines.emplace_back();
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      while (i + 1 < text.size() && text[i + 1] != '\n') {
        if (text[i + 1] == '\\' && i + 2 < text.size() && text[i + 2] == '\n') break;
        ++i;
      }
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      inBlock = true;
      ++i;
      continue;
    }
    if (c == '"') {
      size_t end = i + 1;
      while (end < text.size() && text[end] != '"' && text[end] != '\n') end += text[end] == '\\' ? 2 : 1;
      end = std::min(end, text.size() - 1);
      if (text[end] == '\n') --end;
      line.append(text, i, end - i + 1);
      i = end;
      continue;
    }
    line += c;
  }
  // A continuation at the very end of the text still owns its lines.
  for (; pendingBlank > 0; --pendingBlank) lines.emplace_back();
  return lines;
}

// Integer expressions of #if, on fully expanded tokens.
class ConditionEvaluator {
 public:
  explicit ConditionEvaluator(const std::vector<Token>& tokens) : Tokens(tokens) {}

  bool Evaluate(long long& value, std::string& error) {
    value = Ternary();
    // Tokens left after a complete expression are an error too, as in "1 2".
    if (Failed.empty() && At < Tokens.size()) Failed = "unexpected '" + Tokens[At].Text + "' in #if expression";
    error = Failed;
    return Failed.empty();
  }

 private:
  const std::vector<Token>& Tokens;
  size_t At = 0;
  std::string Failed;
  // Shared by Ternary and Unary to bound the recursion. A parenthesis costs two levels, one in
  // each, so 99 nested pairs still fit in the limit of 200.
  int Depth = 0;

  bool Accept(const char* text) {
    if (At < Tokens.size() && Tokens[At].Text == text) {
      ++At;
      return true;
    }
    return false;
  }
  // Keeps the first message and jumps to the end of the tokens. Callers need no check of their
  // own: their loops and Accept calls find nothing more, and the value computed is discarded by
  // Evaluate.
  void Fail(const std::string& message) {
    if (Failed.empty()) Failed = message;
    At = Tokens.size();
  }

  long long Ternary() {
    if (++Depth > 200) {
      Fail("#if expression nested too deeply");
      return 0;
    }
    long long c = Binary(0);
    if (Accept("?")) {
      long long a = Ternary();
      if (!Accept(":")) Fail("missing ':' in #if expression");
      // Recursing for the last operand makes chains group to the right: a ? b : c ? d : e reads as
      // a ? b : (c ? d : e).
      long long b = Ternary();
      c = c ? a : b;
    }
    --Depth;
    return c;
  }

  // Higher binds tighter. The -1 for anything else is below every minPrecedence, which is how
  // Binary stops at ")", ":" or "?".
  static int Precedence(const std::string& op) {
    static const std::map<std::string, int> kTable = {
        {"||", 1}, {"&&", 2}, {"|", 3},  {"^", 4},  {"&", 5},  {"==", 6}, {"!=", 6}, {"<", 7},  {">", 7},
        {"<=", 7}, {">=", 7}, {"<<", 8}, {">>", 8}, {"+", 9},  {"-", 9},  {"*", 10}, {"/", 10}, {"%", 10}};
    auto it = kTable.find(op);
    return it == kTable.end() ? -1 : it->second;
  }

  long long Binary(int minPrecedence) {
    long long left = Unary();
    while (At < Tokens.size()) {
      std::string op = Tokens[At].Text;
      int p = Precedence(op);
      if (p < minPrecedence) break;
      ++At;
      // Asking for p + 1 on the right makes equal operators group to the left. In 10 - 4 - 3 the
      // inner call reads 4 and stops at the second "-" (9 < 10), so left becomes 6 and then 3.
      long long right = Binary(p + 1);
      left = Apply(op, left, right);
    }
    return left;
  }

  long long Apply(const std::string& op, long long a, long long b) {
    if ((op == "/" || op == "%") && b == 0) {
      Fail("division by zero in #if expression");
      return 0;
    }
    if (op == "||") return a || b;
    if (op == "&&") return a && b;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    // Shift counts outside 0 to 63 are undefined in C++, so they give 0 here. The left shift goes
    // through unsigned for the same reason when a is negative.
    if (op == "<<") return (b < 0 || b > 63) ? 0 : static_cast<long long>(static_cast<unsigned long long>(a) << b);
    if (op == ">>") return (b < 0 || b > 63) ? 0 : a >> b;
    // Addition, subtraction and multiplication are done unsigned, so that overflow wraps around
    // instead of being undefined.
    if (op == "+") return static_cast<long long>(static_cast<unsigned long long>(a) + static_cast<unsigned long long>(b));
    if (op == "-") return static_cast<long long>(static_cast<unsigned long long>(a) - static_cast<unsigned long long>(b));
    if (op == "*") return static_cast<long long>(static_cast<unsigned long long>(a) * static_cast<unsigned long long>(b));
    if (a == (-9223372036854775807LL - 1) && b == -1) return a;
    if (op == "/") return a / b;
    return a % b;
  }

  long long Unary() {
    if (++Depth > 200) {
      Fail("#if expression nested too deeply");
      return 0;
    }
    long long v = 0;
    if (Accept("!")) {
      v = !Unary();
    } else if (Accept("~")) {
      v = ~Unary();
    } else if (Accept("-")) {
      v = static_cast<long long>(0ull - static_cast<unsigned long long>(Unary()));
    } else if (Accept("+")) {
      v = Unary();
    } else if (Accept("(")) {
      v = Ternary();
      if (!Accept(")")) Fail("missing ')' in #if expression");
    } else if (At < Tokens.size() && Tokens[At].Type == Token::Number) {
      v = Number(Tokens[At++].Text);
    } else if (At < Tokens.size() && Tokens[At].Type == Token::Ident) {
      v = Tokens[At++].Text == "true" ? 1 : 0; // unknown identifiers are 0
    } else {
      Fail(At < Tokens.size() ? "unexpected '" + Tokens[At].Text + "' in #if expression"
                              : "missing value in #if expression");
    }
    --Depth;
    return v;
  }

  // Strips integer suffixes, then lets base 0 pick the radix: "0x10u" is 16 and "010" is 8. The
  // used count must cover all digits, so "1.5" is rejected after its "1" instead of being
  // truncated.
  long long Number(const std::string& text) {
    std::string digits = text;
    while (!digits.empty() && std::strchr("uUlL", digits.back())) digits.pop_back();
    size_t used = 0;
    unsigned long long v = 0;
    try {
      v = std::stoull(digits, &used, 0);
    } catch (...) {
      used = 0;
    }
    if (digits.empty() || used != digits.size()) Fail("invalid integer '" + text + "' in #if expression");
    return static_cast<long long>(v);
  }
};

// State of one preprocessing run. Macros may be filled before Run is called, and Result is read
// after it returns.
class Preprocessor {
 public:
  PreprocessedSource Result;
  std::map<std::string, Macro> Macros;

  void Run(const std::string& text, const std::string& path, int depth) {
    // The index is taken before any include is processed, so the outermost file is entry 0. A file
    // included twice gets two entries.
    int file = static_cast<int>(Result.Files.size());
    Result.Files.push_back(path);
    std::vector<std::string> lines = LogicalLines(text);
    struct Conditional {
      bool ParentActive, Active, Taken, SeenElse;
      int Line;
    };
    // Local to this call, so an #if must be closed in the file that opened it; an include can
    // neither close nor extend its parent's conditionals.
    std::vector<Conditional> conditionals;
    auto active = [&] { return conditionals.empty() || conditionals.back().Active; };

    for (size_t n = 0; n < lines.size() && !Stopped; ++n) {
      int lineNo = static_cast<int>(n) + 1;
      CurrentFile = file;
      CurrentLine = lineNo;
      const std::string& line = lines[n];
      size_t first = line.find_first_not_of(" \t\f\v");
      if (first != std::string::npos && line[first] == '#') {
        std::vector<Token> tokens = Tokenize(line.substr(first + 1));
        std::string directive = tokens.empty() ? "" : tokens[0].Text;
        std::vector<Token> rest(tokens.empty() ? tokens.end() : tokens.begin() + 1, tokens.end());
        if (directive == "if" || directive == "ifdef" || directive == "ifndef") {
          // Nested conditionals in a skipped branch are still pushed so that their #endif matches,
          // but their expressions are not evaluated and cannot raise errors.
          bool parent = active();
          bool value = false;
          if (parent) {
            if (directive == "if") {
              value = Condition(rest, file, lineNo);
            } else if (rest.empty() || rest[0].Type != Token::Ident) {
              Error(file, lineNo, "#" + directive + " needs a macro name");
            } else {
              value = Macros.count(rest[0].Text) == (directive == "ifdef" ? 1u : 0u);
            }
          }
          conditionals.push_back({parent, parent && value, value, false, lineNo});
        } else if (directive == "elif" || directive == "else") {
          if (conditionals.empty() || conditionals.back().SeenElse) {
            Error(file, lineNo, "#" + directive + " without #if");
          } else {
            Conditional& c = conditionals.back();
            bool value = false;
            // A later #elif is evaluated only while no branch has been taken. For #if 0, #elif 1,
            // #else: the #elif yields true and sets Taken, so the #else keeps value false and is
            // skipped.
            if (c.ParentActive && !c.Taken) value = directive == "else" || Condition(rest, file, lineNo);
            // Must come before Taken is updated: it needs to know whether an earlier branch was
            // taken, not whether this one is.
            c.Active = c.ParentActive && !c.Taken && value;
            c.Taken = c.Taken || value;
            c.SeenElse = directive == "else";
          }
        } else if (directive == "endif") {
          if (conditionals.empty()) {
            Error(file, lineNo, "#endif without #if");
          } else {
            conditionals.pop_back();
          }
        } else if (active()) {
          Directive(directive, rest, file, lineNo, path, depth);
        }
        Emit("", file, lineNo);
        continue;
      }
      if (!active()) {
        Emit("", file, lineNo);
        continue;
      }
      // A macro call may run over several lines: take more lines until its arguments are complete.
      std::string joined = line;
      size_t last = n;
      std::vector<Token> expanded;
      // Each round starts again from the joined text, since Expand clears its output; the tokens
      // expanded are charged to the budget again. A following line that starts with "#" ends the
      // search, so directives are not swallowed as arguments.
      while (!Expand(Tokenize(joined), expanded) && last + 1 < lines.size()) {
        size_t next = lines[last + 1].find_first_not_of(" \t");
        if (next != std::string::npos && lines[last + 1][next] == '#') break;
        joined += "\n" + lines[++last];
      }
      Emit(Join(expanded), file, lineNo);
      for (; n < last; ++n) Emit("", file, static_cast<int>(n) + 2);
    }
    for (const Conditional& c : conditionals) Error(file, c.Line, "unterminated #if");
  }

 private:
  // Paths as Run received them; for an included file that is the resolved path, the same form
  // Include looks up.
  std::set<std::string> OnceFiles;
  bool Stopped = false;
  size_t ExpansionBudget = kMaxExpansionTokens;
  int ExpansionDepth = 0;
  int CurrentFile = 0; // where the line being expanded is, for messages
  int CurrentLine = 0;

  // Appends one output line and its Lines entry together, which is what lets Where index Lines by
  // output line number. The text passed in should hold no newline, or the two would drift apart.
  void Emit(const std::string& text, int file, int line) {
    if (Result.Text.size() + text.size() > kMaxOutputBytes) {
      Error(file, line, "preprocessed source too large");
      Stopped = true;
      return;
    }
    Result.Text += text;
    Result.Text += '\n';
    Result.Lines.push_back({file, line});
  }

  // Records the message and marks the result as failed without stopping the run, so one pass can
  // report several errors.
  void Error(int file, int line, const std::string& message) {
    Result.Messages += Result.Files[file] + "(" + std::to_string(line) + "): error: " + message + "\n";
    Result.Ok = false;
  }

  // Evaluates an #if or #elif expression; any error makes it false. "defined X" and "defined(X)"
  // are replaced by 1 or 0 before macro expansion, because expansion would replace X itself and
  // lose the name being asked about.
  bool Condition(const std::vector<Token>& tokens, int file, int line) {
    std::vector<Token> resolved;
    for (size_t i = 0; i < tokens.size(); ++i) {
      if (tokens[i].Text != "defined") {
        resolved.push_back(tokens[i]);
        continue;
      }
      bool paren = i + 1 < tokens.size() && tokens[i + 1].Text == "(";
      size_t nameAt = i + (paren ? 2 : 1);
      if (nameAt >= tokens.size() || tokens[nameAt].Type != Token::Ident ||
          (paren && (nameAt + 1 >= tokens.size() || tokens[nameAt + 1].Text != ")"))) {
        Error(file, line, "'defined' needs a macro name");
        return false;
      }
      Token t;
      t.Type = Token::Number;
      t.Text = Macros.count(tokens[nameAt].Text) ? "1" : "0";
      resolved.push_back(t);
      // Skips the name and the closing parenthesis if there is one; the loop's own increment steps
      // past the last of them.
      i = nameAt + (paren ? 1 : 0);
    }
    std::vector<Token> expanded;
    Expand(resolved, expanded);
    long long value = 0;
    std::string error;
    if (!ConditionEvaluator(expanded).Evaluate(value, error)) {
      Error(file, line, error);
      return false;
    }
    return value != 0;
  }

  // Runs only in an active branch, so unknown directives and #error lines in skipped code are
  // silent. #line, #warning and a lone "#" are accepted and ignored.
  void Directive(const std::string& directive, const std::vector<Token>& rest, int file, int line,
                 const std::string& path, int depth) {
    if (directive == "define") {
      Define(rest, file, line);
    } else if (directive == "undef") {
      if (!rest.empty()) Macros.erase(rest[0].Text);
    } else if (directive == "include") {
      Include(rest, file, line, path, depth);
    } else if (directive == "pragma") {
      if (!rest.empty() && rest[0].Text == "once") {
        OnceFiles.insert(path);
      } else if (!rest.empty() && rest[0].Text == "pack_matrix") {
        // The compiler needs the packing rule; it goes through as its own line.
        Result.Text += "#pragma " + Join(rest);
      }
      // Other pragmas (warning control, optimisation hints) have no meaning here.
    } else if (directive == "error") {
      Error(file, line, "#error " + Join(rest));
    } else if (directive != "line" && directive != "warning" && !directive.empty()) {
      Error(file, line, "unknown preprocessor directive '#" + directive + "'");
    }
  }

  void Define(const std::vector<Token>& rest, int file, int line) {
    if (rest.empty() || rest[0].Type != Token::Ident) {
      Error(file, line, "#define needs a macro name");
      return;
    }
    Macro m;
    size_t i = 1;
    // Only a "(" touching the name opens a parameter list: "#define F(x) x" takes an argument,
    // while "#define F (x)" is a plain macro whose body is "(x)".
    if (rest.size() > 1 && rest[1].Text == "(" && !rest[1].SpaceBefore) {
      m.FunctionLike = true;
      for (i = 2; i < rest.size() && rest[i].Text != ")"; ++i) {
        if (rest[i].Text == ",") continue;
        if (rest[i].Text == "...") {
          m.Variadic = true;
        } else if (rest[i].Text == "." || rest[i].Type != Token::Ident) {
          // Tokenize has no "..." entry in its table, so an ellipsis arrives as three separate
          // dots.
          if (rest[i].Text == "." && i + 2 < rest.size() && rest[i + 1].Text == "." && rest[i + 2].Text == ".") {
            m.Variadic = true;
            i += 2;
            continue;
          }
          Error(file, line, "invalid parameter list of macro '" + rest[0].Text + "'");
          return;
        } else {
          m.Params.push_back(rest[i].Text);
        }
      }
      if (i >= rest.size()) {
        Error(file, line, "missing ')' in parameter list of macro '" + rest[0].Text + "'");
        return;
      }
      ++i;
    }
    m.Body.assign(rest.begin() + static_cast<long>(i), rest.end());
    if (!m.Body.empty()) m.Body[0].SpaceBefore = false;
    // A redefinition replaces the earlier macro without a message.
    Macros[rest[0].Text] = std::move(m);
  }

  void Include(const std::vector<Token>& rest, int file, int line, const std::string& path, int depth) {
    std::string name;
    if (!rest.empty() && rest[0].Type == Token::String && rest[0].Text.size() >= 2) {
      name = rest[0].Text.substr(1, rest[0].Text.size() - 2);
    } else if (!rest.empty() && rest[0].Text == "<") {
      // The name in angle brackets was split into tokens, so it is glued together again up to ">".
      // From here on both forms are looked up in the same way.
      for (size_t i = 1; i < rest.size() && rest[i].Text != ">"; ++i) name += rest[i].Text;
    }
    if (name.empty()) {
      Error(file, line, "#include needs a file name");
      return;
    }
    if (depth >= kMaxIncludeDepth) {
      Error(file, line, "#include nested too deeply (recursive include?)");
      return;
    }
    for (char& c : name) c = c == '\\' ? '/' : c;
    // Include handlers of engines name a search root before a colon ("shaders:common.fxh"), which is looked for
    // beside the including file; a single letter before the colon is a drive and stays.
    size_t colon = name.find(':');
    if (colon != std::string::npos && colon > 1 && name.find('/') > colon) name.erase(0, colon + 1);
    std::string directory;
    std::string slashed = path;
    for (char& c : slashed) c = c == '\\' ? '/' : c;
    size_t cut = slashed.rfind('/');
    // Keeps the trailing slash; the directory stays empty when the including path has none, and
    // the name is then used as it is.
    if (cut != std::string::npos) directory = slashed.substr(0, cut + 1);
    std::string full = (!name.empty() && name[0] == '/') ? name : directory + name;
    std::string resolved = ResolveDataPath(full);
    if (OnceFiles.count(resolved)) return;
    std::string text, why;
    if (!ReadSourceFile(resolved, text, &why)) {
      Error(file, line, "cannot open include file '" + name + "'" + (why.empty() ? "" : ": " + why));
      return;
    }
    Run(text, resolved, depth + 1);
  }

  // Expands macros in `input`. Returns false when a function-like macro call is left open at the end.
  bool Expand(std::vector<Token> input, std::vector<Token>& output) {
    output.clear();
    // Arguments are expanded on their own, so nesting of calls in arguments is recursion: keep it bounded.
    if (ExpansionDepth >= kMaxExpansionDepth) {
      if (!Stopped) Error(CurrentFile, CurrentLine, "macro calls nested too deeply");
      Stopped = true;
      return true;
    }
    ++ExpansionDepth;
    bool complete = ExpandTokens(std::move(input), output);
    --ExpansionDepth;
    return complete;
  }

  // Expands by rescanning: a replacement goes back on the stack and is read again together with
  // the tokens after it, so a call may be completed by text that follows the macro.
  bool ExpandTokens(std::vector<Token> input, std::vector<Token>& output) {
    std::vector<Token> pending(input.rbegin(), input.rend()); // a stack: back() is the next token
    while (!pending.empty()) {
      Token t = std::move(pending.back());
      pending.pop_back();
      auto it = t.Type == Token::Ident ? Macros.find(t.Text) : Macros.end();
      if (it == Macros.end() || Hides(t.Hide, t.Text)) {
        output.push_back(std::move(t));
        continue;
      }
      // The reference stays valid through the nested calls because Macros changes only in
      // directives, not during expansion.
      const Macro& m = it->second;
      std::vector<std::vector<Token>> args;
      if (m.FunctionLike) {
        // A function-like name without a "(" after it is an ordinary identifier.
        if (pending.empty() || pending.back().Text != "(") {
          output.push_back(std::move(t));
          continue;
        }
        if (!CollectArguments(pending, args)) {
          // Not closed yet: keep the rest as it is so the caller can add a line.
          output.push_back(std::move(t));
          for (auto r = pending.rbegin(); r != pending.rend(); ++r) output.push_back(*r);
          return false;
        }
      }
      // Adds this macro to those the token already came from. With A defined as B and B as A,
      // expanding A gives B hiding A, then A hiding both, which is output as it is, and the loop
      // ends.
      HideSet hide = std::make_shared<const HideNode>(HideNode{t.Text, t.Hide});
      std::vector<Token> replacement = Substitute(m, args);
      if (Stopped || !Spend(replacement.size())) return true;
      // Pushed last to first so that the first token is read next. With APPLY(f) defined as f(1),
      // APPLY(G) puts back G ( 1 ), and G is then expanded as a call.
      for (size_t i = replacement.size(); i-- > 0;) {
        Token r = replacement[i];
        r.Hide = hide;
        if (i == 0) r.SpaceBefore = t.SpaceBefore;
        pending.push_back(std::move(r));
      }
    }
    return true;
  }

  // Takes `tokens` from the expansion budget; false (with the error) when it is spent.
  bool Spend(size_t tokens) {
    if (tokens <= ExpansionBudget) {
      ExpansionBudget -= tokens;
      return true;
    }
    ExpansionBudget = 0;
    if (!Stopped) Error(CurrentFile, CurrentLine, "macro expansion too large");
    Stopped = true;
    return false;
  }

  // Pops "( a, b )" from the pending stack into args. False when the closing ")" is missing.
  static bool CollectArguments(std::vector<Token>& pending, std::vector<std::vector<Token>>& args) {
    std::vector<Token> taken;
    int level = 0;
    args.assign(1, {});
    for (size_t i = pending.size(); i-- > 0;) {
      const Token& t = pending[i];
      if (t.Text == "(" && level++ == 0) continue;
      if (t.Text == ")" && --level == 0) {
        pending.resize(i);
        if (args.size() == 1 && args[0].empty()) args.clear();
        return true;
      }
      if (t.Text == "," && level == 1) {
        args.emplace_back();
      } else {
        args.back().push_back(t);
      }
    }
    return false;
  }

  // Builds the replacement of one call: # quotes an argument, ## pastes two tokens, and other
  // parameters receive their argument already expanded. The result is not rescanned here;
  // ExpandTokens does that.
  std::vector<Token> Substitute(const Macro& m, const std::vector<std::vector<Token>>& args) {
    auto param = [&](const Token& t) -> int {
      if (t.Type != Token::Ident) return -1;
      for (size_t i = 0; i < m.Params.size(); ++i)
        if (m.Params[i] == t.Text) return static_cast<int>(i);
      if (m.Variadic && t.Text == "__VA_ARGS__") return static_cast<int>(m.Params.size());
      return -1;
    };
    // The argument as written, before expansion. Missing arguments are empty and surplus ones of a
    // macro without "..." are ignored; neither raises an error.
    auto raw = [&](int index) -> std::vector<Token> {
      if (index < static_cast<int>(m.Params.size()))
        return index < static_cast<int>(args.size()) ? args[static_cast<size_t>(index)] : std::vector<Token>{};
      std::vector<Token> rest; // __VA_ARGS__: the remaining arguments with their commas
      for (size_t i = m.Params.size(); i < args.size(); ++i) {
        if (i > m.Params.size()) rest.push_back(Token{Token::Punct, ",", false, nullptr});
        rest.insert(rest.end(), args[i].begin(), args[i].end());
      }
      return rest;
    };
    std::vector<Token> out;
    const std::vector<Token>& body = m.Body;
    for (size_t i = 0; i < body.size(); ++i) {
      const Token& t = body[i];
      if (m.FunctionLike && t.Text == "#" && i + 1 < body.size() && param(body[i + 1]) >= 0) {
        // Uses the unexpanded argument, so the string shows what the caller wrote. Quotes and
        // backslashes inside are escaped to keep it a single literal.
        std::string text = Join(raw(param(body[++i])));
        std::string quoted = "\"";
        for (char c : text) quoted += (c == '"' || c == '\\') ? std::string("\\") + c : std::string(1, c);
        out.push_back(Token{Token::String, quoted + "\"", t.SpaceBefore, nullptr});
        continue;
      }
      if (t.Text == "##" && !out.empty() && i + 1 < body.size()) {
        const Token& next = body[++i];
        std::vector<Token> right = param(next) >= 0 ? raw(param(next)) : std::vector<Token>{next};
        // Only the tokens touching "##" are joined: with n given as 2, "tex ## n" makes "tex2".
        // The result is tokenized again so that it becomes a proper identifier and can name a
        // macro when rescanned.
        std::string pasted = out.back().Text + (right.empty() ? "" : right[0].Text);
        bool space = out.back().SpaceBefore;
        out.pop_back();
        std::vector<Token> lexed = Tokenize(pasted);
        if (!lexed.empty()) lexed[0].SpaceBefore = space;
        out.insert(out.end(), lexed.begin(), lexed.end());
        if (!right.empty()) out.insert(out.end(), right.begin() + 1, right.end());
        continue;
      }
      int p = param(t);
      if (p >= 0) {
        // An argument next to "##" is pasted unexpanded. With N defined as 3 and F(x) as x##_1,
        // F(N) gives N_1 and not 3_1.
        bool pastedNext = i + 1 < body.size() && body[i + 1].Text == "##";
        std::vector<Token> value = raw(p);
        if (!pastedNext) {
          // Arguments are expanded (and copied) once per level of nesting: that work counts against the budget.
          if (!Spend(value.size())) return {};
          std::vector<Token> expanded;
          Expand(value, expanded);
          value = std::move(expanded);
        }
        if (!value.empty()) value[0].SpaceBefore = t.SpaceBefore;
        out.insert(out.end(), value.begin(), value.end());
        continue;
      }
      out.push_back(t);
    }
    return out;
  }
};

} // namespace

// Maps a 1-based line of the preprocessed text to "file(line)". A line outside the table is
// reported with its own number against the first file.
std::string PreprocessedSource::Where(int textLine) const {
  SourceLine at = (textLine >= 1 && textLine <= static_cast<int>(Lines.size())) ? Lines[static_cast<size_t>(textLine - 1)]
                                                                              : SourceLine{0, textLine};
  std::string file = Files.empty() ? std::string() : Files[static_cast<size_t>(at.File)];
  return file + "(" + std::to_string(at.Line) + ")";
}

bool ReadSourceFile(const std::string& path, std::string& text, std::string* why) {
  const std::string resolved = ResolveDataPath(path);
  // An empty refusal means the file may be read. A caller gets a reason only for a refusal; a
  // plain failure to open leaves `why` untouched.
  std::string refusal = ReadRefusal(resolved, g_SourceLimitBytes);
  if (!refusal.empty()) {
    if (why) *why = std::move(refusal);
    return false;
  }
  std::ifstream in(resolved, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  // Editors on Windows start UTF-8 files with a byte-order mark, which the Direct3D compiler skips.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  // An empty file succeeds with empty text: copying no characters sets the fail bit of the string
  // stream, not of the file stream tested here.
  return !in.bad();
}

PreprocessedSource PreprocessSource(const std::string& text, const std::string& path,
                                    const std::vector<std::pair<std::string, std::string>>& defines) {
  Preprocessor p;
  // Each define becomes a plain macro without parameters, and the last of several with the same
  // name wins. They are in place before Run, so the first #if of the file can already test them.
  for (const auto& d : defines) {
    Macro m;
    m.Body = Tokenize(d.second);
    p.Macros[d.first] = std::move(m);
  }
  p.Run(text, path, 0);
  // Result is a member and not a local variable, so without the explicit move the whole text would
  // be copied.
  return std::move(p.Result);
}
