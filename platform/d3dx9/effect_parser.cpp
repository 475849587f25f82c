#include "platform/d3dx9/effect_parser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "platform/d3dx9/effect_lexer.h"
#include "platform/d3dx9/effect_states.h"
#include "platform/d3dx9/hlsl_idioms.h"

namespace {

struct ObjectTypeName {
  const char* Name;
  D3DXPARAMETER_TYPE Type;
};

// Effect object types; their keywords are not case-sensitive ("Texture", "texture").
const ObjectTypeName kObjectTypes[] = {
    {"texture", D3DXPT_TEXTURE},         {"texture1D", D3DXPT_TEXTURE1D},     {"texture2D", D3DXPT_TEXTURE2D},
    {"texture3D", D3DXPT_TEXTURE3D},     {"textureCUBE", D3DXPT_TEXTURECUBE}, {"sampler", D3DXPT_SAMPLER},
    {"sampler1D", D3DXPT_SAMPLER1D},     {"sampler2D", D3DXPT_SAMPLER2D},     {"sampler3D", D3DXPT_SAMPLER3D},
    {"samplerCUBE", D3DXPT_SAMPLERCUBE}, {"sampler_state", D3DXPT_SAMPLER},   {"string", D3DXPT_STRING},
    {"VertexShader", D3DXPT_VERTEXSHADER}, {"PixelShader", D3DXPT_PIXELSHADER}};

const ObjectTypeName* FindObjectType(const std::string& name) {
  for (const ObjectTypeName& t : kObjectTypes)
    if (EqualNoCase(name, t.Name)) return &t;
  return nullptr;
}

// Bounds on one array and one value: far beyond any shader's register file (a few hundred float4), and small
// enough that a declaration can neither ask for gigabytes nor overflow the 32-bit sizes of EffectType.
constexpr uint64_t kMaxArrayElements = 65536;
constexpr uint64_t kMaxValueBytes = 16u << 20;
constexpr int kMaxStructNesting = 100;

bool IsSampler(D3DXPARAMETER_TYPE t) { return t >= D3DXPT_SAMPLER && t <= D3DXPT_SAMPLERCUBE; }
bool IsShader(D3DXPARAMETER_TYPE t) { return t == D3DXPT_VERTEXSHADER || t == D3DXPT_PIXELSHADER; }

// Declaration qualifiers; the ones the shader compiler does not know are blanked.
bool IsQualifier(const std::string& s) {
  static const char* const kQualifiers[] = {
      "static",   "const",       "uniform",  "extern",        "shared", "volatile", "inline",
      "row_major", "column_major", "precise", "nointerpolation", "linear", "centroid", "noperspective",
      "sample",   "groupshared", "snorm",    "unorm"};
  for (const char* q : kQualifiers)
    if (s == q) return true;
  return false;
}

class Parser {
 public:
  Parser(const PreprocessedSource& source, EffectModel& model, std::string& messages)
      : Source(source), Model(model), Messages(messages), Tokens(LexEffect(source.Text)) {}

  bool Run() {
    Model.ShaderSource = Source.Text;
    while (Ok && Peek().Type != EffectToken::End) TopLevel();
    if (!Ok) return false;
    RewriteForCompiler();
    ApplyEdits();
    return true;
  }

 private:
  struct Edit {
    size_t Offset, Length;
    std::string Text;
  };
  struct Declarator {
    std::string Name;
    int Line = 0;
    UINT Elements = 0;
    std::string Semantic;
    char RegisterSet = 0;
    int Register = -1;
    size_t AfterName = 0; // offset just past the name and array dimensions
    std::vector<EffectParameter> Annotations;
    bool HasInitialiser = false;
    ExpressionNode Initialiser;
    size_t InitialiserBegin = 0; // its first token
    std::vector<StateAssignment> States;
    std::vector<StateAssignment> Shaders;
  };

  const PreprocessedSource& Source;
  EffectModel& Model;
  std::string& Messages;
  std::vector<EffectToken> Tokens;
  size_t At = 0;
  bool Ok = true;
  bool PackRowMajor = false;
  std::vector<Edit> Edits;
  // The applied replacements by where they end, with the change of length of the text up to there.
  struct Shift {
    size_t End;
    long long Delta;
  };
  std::vector<Shift> Shifts;
  std::map<std::string, EffectType> NamedTypes; // structs and typedefs
  std::set<std::string> Deferred;                // statics initialised by the entry points
  int StructDepth = 0;   // structs being read inside one another
  size_t ConstToken = 0;                         // just past the "const" of the declaration being read, 0 when none
  std::map<std::string, std::pair<std::vector<double>, unsigned>> Constants; // evaluated globals by name

  // ---- tokens and messages

  const EffectToken& Peek(size_t ahead = 0) const { return Tokens[std::min(At + ahead, Tokens.size() - 1)]; }
  bool Is(const char* text, size_t ahead = 0) const {
    const EffectToken& t = Peek(ahead);
    return t.Type != EffectToken::String && t.Type != EffectToken::End && t.Text == text;
  }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    ++At;
    return true;
  }
  bool Expect(const char* text) {
    if (Accept(text)) return true;
    Error(std::string("syntax error: expected '") + text + "'");
    return false;
  }
  std::string Where(int line) const { return Source.Where(line); }
  void Error(const std::string& message) { ErrorAt(Peek().Line, message + Near()); }
  void ErrorAt(int line, const std::string& message) {
    if (!Ok) return;
    Messages += Where(line) + ": error: " + message + "\n";
    Ok = false;
  }
  void Warning(int line, const std::string& message) { Messages += Where(line) + ": warning: " + message + "\n"; }
  std::string Near() const {
    const EffectToken& t = Peek();
    return t.Type == EffectToken::End ? " at end of file" : " near '" + t.Text + "'";
  }
  std::string Identifier(const char* what) {
    if (Peek().Type != EffectToken::Ident) {
      Error(std::string("syntax error: expected ") + what);
      return {};
    }
    return Tokens[At++].Text;
  }

  // Skips a balanced (...) / {...} / [...] group starting at the current opening token.
  void SkipGroup() {
    std::vector<char> stack;
    int openLine = Peek().Line;
    do {
      const EffectToken& t = Peek();
      if (t.Type == EffectToken::End) {
        ErrorAt(openLine, "syntax error: '" + Tokens[At > 0 ? At - 1 : 0].Text + "' ends the file inside unbalanced brackets");
        return;
      }
      if (t.Type == EffectToken::Punct && t.Text.size() == 1) {
        char c = t.Text[0];
        if (c == '(' || c == '{' || c == '[') stack.push_back(c == '(' ? ')' : c == '{' ? '}' : ']');
        if ((c == ')' || c == '}' || c == ']')) {
          if (stack.empty() || stack.back() != c) {
            Error("syntax error: unbalanced brackets");
            return;
          }
          stack.pop_back();
        }
      }
      ++At;
    } while (!stack.empty());
  }

  // The source text of tokens [first, end) on one line.
  std::string TextOf(size_t first, size_t end) const {
    if (end <= first) return {};
    std::string text = Source.Text.substr(Tokens[first].Offset, Tokens[end - 1].Offset + Tokens[end - 1].Text.size() - Tokens[first].Offset);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  }

  void Blank(size_t from, size_t to) {
    if (to > from) Edits.push_back({from, to - from, ""});
  }
  void BlankTokens(size_t firstToken, size_t endToken) {
    if (endToken > firstToken) Blank(Tokens[firstToken].Offset, Tokens[endToken - 1].Offset + Tokens[endToken - 1].Text.size());
  }

  // ---- top level

  void TopLevel() {
    const EffectToken& t = Peek();
    if (t.Type == EffectToken::Directive) {
      if (t.Text.find("pack_matrix") != std::string::npos) {
        if (t.Text.find("row_major") != std::string::npos) PackRowMajor = true;
        if (t.Text.find("column_major") != std::string::npos) PackRowMajor = false;
      }
      ++At;
    } else if (Accept(";")) {
    } else if (t.Type == EffectToken::Ident &&
               (EqualNoCase(t.Text, "technique") || EqualNoCase(t.Text, "technique9") ||
                EqualNoCase(t.Text, "technique10") || EqualNoCase(t.Text, "technique11"))) {
      Technique();
    } else if (t.Text == "typedef") {
      Typedef();
    } else if (t.Text == "struct" && Peek(1).Type == EffectToken::Ident && Is("{", 2)) {
      size_t start = At++;
      std::string name = Tokens[At++].Text;
      EffectType type = StructBody(name);
      NamedTypes[name] = type;
      if (!Accept(";")) Declaration(start, type, false, false, false); // struct S {...} s;
    } else {
      Declaration();
    }
  }

  // typedef half4 color4; the name stands for the type from here on (the shader compiler reads it too).
  void Typedef() {
    ++At;
    bool rowMajor = PackRowMajor, columnMajor = false;
    while (Peek().Type == EffectToken::Ident && IsQualifier(Peek().Text)) {
      rowMajor = rowMajor || Peek().Text == "row_major";
      columnMajor = columnMajor || Peek().Text == "column_major";
      ++At;
    }
    EffectType type = TypeName(rowMajor && !columnMajor);
    do {
      std::string name = Identifier("a type name");
      EffectType named = type;
      named.Elements = ArrayDimensions(type);
      if (Ok) NamedTypes[name] = named;
    } while (Ok && Accept(","));
    Expect(";");
  }

  EffectType StructBody(const std::string& name) {
    EffectType type;
    type.Class = D3DXPC_STRUCT;
    type.Type = D3DXPT_VOID;
    type.StructName = name;
    // A struct defined inside a member's type is read by recursion, and its type nests in the member's: bounded
    // as expressions are, so that neither reading nor freeing it can overflow the stack.
    if (StructDepth >= kMaxStructNesting) {
      Error("syntax error: structs nested too deeply (at most " + std::to_string(kMaxStructNesting) + " levels)");
      return type;
    }
    ++StructDepth;
    type = StructMembers(std::move(type));
    --StructDepth;
    return type;
  }

  EffectType StructMembers(EffectType type) {
    uint64_t bytes = 0;
    Expect("{");
    while (Ok && !Accept("}")) {
      bool rowMajor = PackRowMajor, columnMajor = false;
      while (Peek().Type == EffectToken::Ident && IsQualifier(Peek().Text)) {
        if (Peek().Text == "row_major") rowMajor = true;
        if (Peek().Text == "column_major") columnMajor = true;
        ++At;
      }
      EffectType memberType = TypeName(rowMajor && !columnMajor);
      do {
        EffectParameter member;
        member.Line = Peek().Line;
        member.Name = Identifier("a member name");
        member.Type = memberType;
        member.Type.Elements = ArrayDimensions(memberType);
        while (Ok && Accept(":")) {
          std::string semantic = Identifier("a semantic");
          if (Is("(")) SkipGroup();
          if (member.Semantic.empty()) member.Semantic = semantic;
        }
        bytes += member.Type.Bytes();
        if (bytes > kMaxValueBytes)
          ErrorAt(member.Line, "struct too large (at most " + std::to_string(kMaxValueBytes) + " bytes)");
        type.Members.push_back(member);
      } while (Ok && Accept(","));
      Expect(";");
      if (Peek().Type == EffectToken::End) {
        Error("syntax error: unterminated struct");
        break;
      }
    }
    return type;
  }

  // Parses a type name (with template arguments) into an EffectType.
  EffectType TypeName(bool rowMajor) {
    EffectType type;
    int line = Peek().Line;
    std::string name = Identifier("a type");
    if (!Ok) return type;
    if (name == "struct" && Is("{")) return StructBody("");
    if (name == "void") {
      type.Type = D3DXPT_VOID;
      return type;
    }
    if (name == "unsigned" && Peek().Type == EffectToken::Ident) name = Tokens[At++].Text;
    if (EqualNoCase(name, "matrix") || EqualNoCase(name, "vector")) name = EqualNoCase(name, "matrix") ? "matrix" : "vector";
    unsigned rows = 0, columns = 0;
    std::vector<std::string> templateArguments;
    if (Is("<") && (name == "vector" || name == "matrix" || FindObjectType(name) || name.compare(0, 7, "Texture") == 0)) {
      ++At;
      while (Ok && !Accept(">")) {
        if (Peek().Type == EffectToken::End) {
          Error("syntax error: unterminated template arguments");
          return type;
        }
        if (!Is(",")) templateArguments.push_back(Peek().Text);
        ++At;
      }
    }
    if (const ObjectTypeName* object = FindObjectType(name)) {
      type.Class = D3DXPC_OBJECT;
      type.Type = object->Type;
      return type;
    }
    if (name.compare(0, 7, "Texture") == 0 || name == "SamplerState") {
      ErrorAt(line, "'" + name + "' is Direct3D 10 syntax, which effects for Direct3D 9 do not support");
      return type;
    }
    auto structType = NamedTypes.find(name);
    if (structType != NamedTypes.end()) return structType->second;
    if (!IsNumericTypeName(name, &rows, &columns)) {
      ErrorAt(line, "unknown type '" + name + "'");
      return type;
    }
    std::string base = name;
    bool matrix = name.find('x') != std::string::npos && std::isdigit(static_cast<unsigned char>(name.back())) &&
                  name.size() >= 3 && name[name.size() - 2] == 'x';
    if (name == "vector" || name == "matrix") {
      base = templateArguments.empty() ? "float" : templateArguments[0];
      matrix = name == "matrix";
      if (name == "vector" && templateArguments.size() >= 2) columns = static_cast<unsigned>(std::atoi(templateArguments[1].c_str()));
      if (name == "matrix" && templateArguments.size() >= 3) {
        rows = static_cast<unsigned>(std::atoi(templateArguments[1].c_str()));
        columns = static_cast<unsigned>(std::atoi(templateArguments[2].c_str()));
      }
      if (rows < 1 || rows > 4 || columns < 1 || columns > 4) {
        ErrorAt(line, "invalid dimensions of '" + name + "'");
        return type;
      }
    }
    type.Type = base.compare(0, 4, "bool") == 0 ? D3DXPT_BOOL
                : (base.compare(0, 3, "int") == 0 || base.compare(0, 4, "uint") == 0 || base.compare(0, 5, "dword") == 0 ||
                   base.compare(0, 8, "min16int") == 0 || base.compare(0, 8, "min12int") == 0 || base.compare(0, 9, "min16uint") == 0)
                    ? D3DXPT_INT
                    : D3DXPT_FLOAT;
    type.Rows = rows;
    type.Columns = columns;
    type.Class = matrix ? (rowMajor ? D3DXPC_MATRIX_ROWS : D3DXPC_MATRIX_COLUMNS)
                        : (rows == 1 && columns == 1 && name.find_first_of("1234") == std::string::npos ? D3DXPC_SCALAR
                                                                                                          : D3DXPC_VECTOR);
    return type;
  }

  // The dimensions after a name, as one element count (0: not an array), for elements of the given type.
  UINT ArrayDimensions(const EffectType& element) {
    uint64_t elements = 0;
    while (Ok && Is("[")) {
      int line = Peek().Line;
      ++At;
      if (Accept("]")) {
        elements = elements ? elements : UINT(-1); // sized by the initialiser
        continue;
      }
      ExpressionNode size;
      std::string error;
      std::vector<double> value;
      if (!ParseExpression(Tokens, At, size, error) || !EvaluateExpression(size, Lookup(), value, error) ||
          value.empty() || value[0] < 1 || value[0] > kMaxArrayElements) {
        ErrorAt(line, "invalid array size" + (error.empty() ? "" : ": " + error));
        return 0;
      }
      elements = (elements ? elements : 1) * static_cast<uint64_t>(value[0]);
      if (elements > kMaxArrayElements || elements * element.ElementBytes() > kMaxValueBytes) {
        ErrorAt(line, "array too large (at most " + std::to_string(kMaxArrayElements) + " elements of at most " +
                          std::to_string(kMaxValueBytes) + " bytes in all)");
        return 0;
      }
      Expect("]");
    }
    return static_cast<UINT>(elements);
  }

  ExpressionLookup Lookup() const {
    return [this](const std::string& name, std::vector<double>& values, unsigned& elements) {
      auto it = Constants.find(name);
      if (it == Constants.end()) return false;
      values = it->second.first;
      elements = it->second.second;
      return true;
    };
  }

  // ---- declarations

  // A global declaration or a function.
  void Declaration() {
    size_t start = At;
    size_t staticToken = 0;
    ConstToken = 0;
    bool isStatic = false, rowMajor = PackRowMajor, columnMajor = false, shared = false;
    while (Peek().Type == EffectToken::Ident && IsQualifier(Peek().Text)) {
      const std::string& q = Peek().Text;
      if (q == "static") {
        isStatic = true;
        staticToken = At;
      }
      if (q == "const") ConstToken = At + 1; // a file's first token is token 0
      if (q == "row_major") rowMajor = true;
      if (q == "column_major") columnMajor = true;
      if (q == "shared" || q == "extern") {
        shared = shared || q == "shared";
        BlankTokens(At, At + 1); // not known to the shader compiler; "extern" is the default anyway
      }
      ++At;
    }
    size_t typeToken = At;
    EffectType type = TypeName(rowMajor && !columnMajor);
    if (!Ok) return;
    if (type.Class == D3DXPC_OBJECT && IsSampler(type.Type)) {
      // The compiler wants the canonical spelling ("sampler2D", not "Sampler2D"); sampler_state as a type is a sampler.
      static const char* const kNames[] = {"sampler", "sampler2D", "sampler2D", "sampler3D", "samplerCUBE"};
      Edits.push_back({Tokens[typeToken].Offset, Tokens[typeToken].Text.size(), kNames[type.Type - D3DXPT_SAMPLER]});
      // GLSL samplers are uniforms only; a static sampler becomes a parameter like any other.
      if (isStatic) BlankTokens(staticToken, staticToken + 1);
      isStatic = false;
    }
    if (Peek().Type == EffectToken::Ident && Is("(", 1)) {
      Function(start);
      return;
    }
    Declaration(start, type, isStatic, shared, true);
  }

  void Declaration(size_t start, const EffectType& type, bool isStatic, bool shared, bool blankable) {
    bool object = type.Class == D3DXPC_OBJECT;
    bool removeWhole = object && !IsSampler(type.Type); // textures, strings, shader variables: not HLSL
    do {
      Declarator d = OneDeclarator(type);
      if (!Ok) return;
      // A global `const` without a value is a parameter the host sets (glslang would fold it to 0).
      if (!isStatic && ConstToken && !d.HasInitialiser) BlankTokens(ConstToken - 1, ConstToken);
      EffectParameter p;
      p.Name = d.Name;
      p.Semantic = d.Semantic;
      p.Type = type;
      p.Type.Elements = d.Elements;
      p.Annotations = std::move(d.Annotations);
      p.States = std::move(d.States);
      p.Shaders = std::move(d.Shaders);
      p.RegisterSet = d.RegisterSet;
      p.Register = d.Register;
      p.Shared = shared;
      p.Line = d.Line;
      if (object && IsSampler(type.Type)) Model.Samplers.emplace_back(d.Name, d.RegisterSet == 's' ? d.Register : -1);
      if (isStatic && !object && d.HasInitialiser && CallsUserFunction(d.InitialiserBegin, At)) {
        DeferInitialiser(d);
        continue;
      }
      if (!object || type.Type == D3DXPT_STRING) Value(p, d);
      if (!Ok) return;
      if (!isStatic) Model.Parameters.push_back(std::move(p));
    } while (Ok && Accept(","));
    if (!Expect(";")) return;
    if (removeWhole && blankable) BlankTokens(start, At);
  }

  // Whether tokens [from, to) call a function of the file or read a static that does.
  bool CallsUserFunction(size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i)
      if (Tokens[i].Type == EffectToken::Ident &&
          ((Tokens[i + 1].Type == EffectToken::Punct && Tokens[i + 1].Text == "(" && Model.FindFunction(Tokens[i].Text)) || Deferred.count(Tokens[i].Text)))
        return true;
    return false;
  }

  // glslang cannot initialise a global by calling a function: the declaration loses its initialiser (and its
  // const), and each entry point assigns it first thing (Model.DeferredInitialisers).
  void DeferInitialiser(const Declarator& d) {
    Model.DeferredInitialisers += d.Name + " = " + TextOf(d.InitialiserBegin, At) + "; ";
    Deferred.insert(d.Name);
    BlankTokens(d.InitialiserBegin - 1, At);
    if (ConstToken) BlankTokens(ConstToken - 1, ConstToken);
  }

  Declarator OneDeclarator(const EffectType& type) {
    Declarator d;
    d.Line = Peek().Line;
    d.Name = Identifier("a name");
    d.Elements = ArrayDimensions(type);
    d.AfterName = Tokens[At - 1].Offset + Tokens[At - 1].Text.size();
    while (Ok && Is(":")) {
      size_t colon = At++;
      std::string word = Identifier("a semantic or register");
      if (word == "register" || word == "packoffset") {
        std::vector<std::string> inside;
        if (Is("(")) {
          ++At;
          while (Ok && !Is(")") && Peek().Type != EffectToken::End) inside.push_back(Tokens[At++].Text);
          Expect(")");
        }
        if (word == "register" && !inside.empty()) {
          const std::string& r = inside.back();
          if (r.size() >= 2 && std::strchr("cbis", static_cast<char>(std::tolower(r[0]))) &&
              std::isdigit(static_cast<unsigned char>(r[1]))) {
            d.RegisterSet = static_cast<char>(std::tolower(r[0]));
            d.Register = std::atoi(r.c_str() + 1);
          }
        }
        BlankTokens(colon, At); // registers are assigned by the translator
      } else if (d.Semantic.empty()) {
        d.Semantic = word;
      }
    }
    if (Ok && Is("<")) {
      size_t open = At;
      d.Annotations = Annotations();
      BlankTokens(open, At);
    }
    if (Ok && type.Class == D3DXPC_OBJECT && IsSampler(type.Type) && Is("{")) {
      // sampler2D s { Texture = <t>; }: the state block without "= sampler_state"
      size_t open = At++;
      while (Ok && !Accept("}")) {
        if (Peek().Type == EffectToken::End) return Error("syntax error: unterminated sampler states"), d;
        d.States.push_back(Assignment());
      }
      BlankTokens(open, At);
      return d;
    }
    if (Ok && Accept("=")) {
      d.InitialiserBegin = At;
      Initialiser(type, d);
    }
    return d;
  }

  void Initialiser(const EffectType& type, Declarator& d) {
    size_t equals = At - 1;
    d.HasInitialiser = true;
    if (type.Class == D3DXPC_OBJECT && IsSampler(type.Type)) {
      // sampler_state { ... }, or a list of them for sampler arrays
      if (Is("{") && Peek(1).Type == EffectToken::Ident && EqualNoCase(Peek(1).Text, "sampler_state")) ++At;
      do {
        if (Peek().Type != EffectToken::Ident || !EqualNoCase(Peek().Text, "sampler_state")) {
          Error("syntax error: expected sampler_state");
          return;
        }
        ++At;
        Expect("{");
        while (Ok && !Accept("}")) d.States.push_back(Assignment());
      } while (Ok && Accept(","));
      Accept("}");
      BlankTokens(equals, At);
      return;
    }
    if (type.Class == D3DXPC_OBJECT && IsShader(type.Type)) {
      bool list = Accept("{");
      do {
        StateAssignment s = ShaderValue(type.Type == D3DXPT_VERTEXSHADER ? "VertexShader" : "PixelShader");
        d.Shaders.push_back(std::move(s));
      } while (Ok && list && Accept(","));
      if (list) Expect("}");
      return;
    }
    if (type.IsTexture()) {
      ExpressionNode ignored;
      std::string error;
      if (!ParseExpression(Tokens, At, ignored, error)) ErrorAt(d.Line, "syntax error in initialiser: " + error);
      return;
    }
    std::string error;
    if (!ParseExpression(Tokens, At, d.Initialiser, error)) ErrorAt(d.Line, "syntax error in initialiser: " + error);
  }

  // Evaluates the initialiser of a numeric or string declaration into the parameter's value.
  void Value(EffectParameter& p, const Declarator& d) {
    if (p.Type.Type == D3DXPT_STRING) {
      UINT count = p.Type.Elements == UINT(-1) ? 0 : std::max<UINT>(1, p.Type.Elements);
      std::vector<std::string> strings;
      if (d.HasInitialiser) {
        const ExpressionNode& n = d.Initialiser;
        if (n.Type == ExpressionNode::String) strings.push_back(n.Text);
        for (const ExpressionNode& c : n.Children)
          if (n.Type == ExpressionNode::List && c.Type == ExpressionNode::String) strings.push_back(c.Text);
      }
      if (p.Type.Elements == UINT(-1)) p.Type.Elements = static_cast<UINT>(strings.size());
      strings.resize(std::max<size_t>(count, strings.size()));
      p.Strings = std::move(strings);
      return;
    }
    std::vector<double> values;
    if (d.HasInitialiser) {
      std::string error;
      if (!EvaluateExpression(d.Initialiser, Lookup(), values, error)) {
        Warning(d.Line, "initial value of '" + p.Name + "' cannot be evaluated (" + error + "); it starts at 0");
        values.clear();
      }
    }
    if (p.Type.Elements == UINT(-1)) {
      UINT per = std::max<UINT>(1, p.Type.ElementBytes() / 4);
      p.Type.Elements = std::max<UINT>(1, static_cast<UINT>((values.size() + per - 1) / per));
    }
    UINT components = p.Type.Bytes() / 4;
    if (values.size() == 1 && components > 1) values.assign(components, values[0]);
    values.resize(components, 0.0);
    p.Data.resize(p.Type.Bytes());
    size_t at = 0;
    StoreValues(p.Type, values, at, p.Data.data());
    Constants[p.Name] = {values, p.Type.Elements};
  }

  static void StoreValues(const EffectType& type, const std::vector<double>& values, size_t& at, BYTE* out) {
    UINT elements = type.Elements ? type.Elements : 1;
    for (UINT e = 0; e < elements; ++e) {
      if (type.Class == D3DXPC_STRUCT) {
        for (const EffectParameter& m : type.Members) {
          StoreValues(m.Type, values, at, out);
          out += m.Type.Bytes();
        }
        continue;
      }
      for (UINT i = 0; i < type.Rows * type.Columns; ++i, out += 4)
        StoreComponent(type.Type, at < values.size() ? values[at++] : 0.0, out);
    }
  }

  // < type name = value; ... >
  std::vector<EffectParameter> Annotations() {
    std::vector<EffectParameter> list;
    Expect("<");
    while (Ok && !Accept(">")) {
      EffectParameter a;
      a.Line = Peek().Line;
      a.Type = TypeName(false);
      a.Name = Identifier("an annotation name");
      a.Type.Elements = ArrayDimensions(a.Type);
      if (!Ok || !Expect("=")) break;
      Declarator d;
      d.Name = a.Name;
      d.Line = a.Line;
      d.HasInitialiser = true;
      std::string error;
      if (!ParseExpression(Tokens, At, d.Initialiser, error, true)) {
        ErrorAt(a.Line, "syntax error in annotation '" + a.Name + "': " + error);
        break;
      }
      if (a.Type.Class == D3DXPC_OBJECT && a.Type.Type != D3DXPT_STRING) {
        Warning(a.Line, "annotation '" + a.Name + "' of an object type is ignored");
      } else {
        Value(a, d);
        list.push_back(std::move(a));
      }
      Expect(";");
      if (Peek().Type == EffectToken::End) Error("syntax error: unterminated annotations");
    }
    return list;
  }

  void Function(size_t start) {
    EffectFunction f;
    f.Begin = Tokens[start].Offset;
    f.Line = Peek().Line;
    f.NameBegin = Peek().Offset;
    f.Name = Tokens[At++].Text;
    Expect("(");
    while (Ok && !Accept(")")) {
      EffectFunctionParameter p;
      p.Begin = Peek().Offset;
      size_t typeStart = At;
      while (Peek().Type == EffectToken::Ident &&
             (IsQualifier(Peek().Text) || Peek().Text == "in" || Peek().Text == "out" || Peek().Text == "inout" ||
              Peek().Text == "point" || Peek().Text == "line" || Peek().Text == "triangle")) {
        if (Peek().Text == "uniform") p.Uniform = true;
        ++At;
      }
      if (Is("void") && Is(")", 1)) {
        ++At;
        continue;
      }
      typeStart = At;
      if (Peek().Type != EffectToken::Ident) {
        Error("syntax error in parameter list of '" + f.Name + "'");
        return;
      }
      ++At;
      if (Is("<")) SkipTemplate();
      for (size_t i = typeStart; i < At; ++i) p.Type += Tokens[i].Text;
      p.Name = Identifier("a parameter name");
      p.Array = Is("[");
      while (Ok && Is("[")) SkipGroup();
      while (Ok && Accept(":")) {
        Identifier("a semantic");
        if (Is("(")) SkipGroup();
      }
      if (Ok && Accept("=")) {
        std::string error;
        ExpressionNode value;
        size_t first = At;
        if (ParseExpression(Tokens, At, value, error)) {
          p.Default = TextOf(first, At);
        } else {
          ErrorAt(f.Line, "syntax error in default value: " + error);
        }
      }
      p.End = Tokens[At - 1].Offset + Tokens[At - 1].Text.size();
      f.Parameters.push_back(p);
      if (Ok && !Is(")") && !Expect(",")) return;
    }
    f.ParametersEnd = Tokens[At - 1].Offset + 1;
    while (Ok && Accept(":")) {
      Identifier("a semantic");
      if (Is("(")) SkipGroup();
    }
    if (Ok && Is("<")) {
      size_t open = At;
      Annotations();
      BlankTokens(open, At);
    }
    if (Accept(";")) return; // a prototype
    if (!Is("{")) {
      Error("syntax error: expected a function body");
      return;
    }
    f.BodyBegin = Peek().Offset;
    SkipGroup();
    f.End = Tokens[At - 1].Offset + 1;
    if (Ok) Model.Functions.push_back(std::move(f));
  }

  void SkipTemplate() {
    int depth = 0;
    do {
      if (Is("<")) ++depth;
      if (Is(">")) --depth;
      if (Peek().Type == EffectToken::End) return Error("syntax error: unterminated '<'");
      ++At;
    } while (depth > 0);
  }

  // ---- techniques and states

  void Technique() {
    size_t start = At;
    EffectTechnique t;
    t.Line = Peek().Line;
    ++At;
    if (Peek().Type == EffectToken::Ident) t.Name = Tokens[At++].Text;
    if (Is("<")) t.Annotations = Annotations();
    Expect("{");
    while (Ok && !Accept("}")) {
      if (Peek().Type != EffectToken::Ident || !EqualNoCase(Peek().Text, "pass")) {
        Error("syntax error: expected 'pass'");
        return;
      }
      EffectPass p;
      p.Line = Peek().Line;
      ++At;
      if (Peek().Type == EffectToken::Ident) p.Name = Tokens[At++].Text;
      if (Is("<")) p.Annotations = Annotations();
      Expect("{");
      while (Ok && !Accept("}")) {
        if (Peek().Type == EffectToken::End) return Error("syntax error: unterminated pass");
        p.States.push_back(Assignment());
      }
      t.Passes.push_back(std::move(p));
    }
    BlankTokens(start, At);
    Model.Techniques.push_back(std::move(t));
  }

  // Name[index] = value;
  StateAssignment Assignment() {
    StateAssignment s;
    s.Line = Peek().Line;
    s.Name = Identifier("a state name");
    if (!Ok) return s;
    s.Info = FindEffectState(s.Name);
    if (Is("(")) { // Direct3D 10: SetVertexShader(CompileShader(...));
      s.Form = StateAssignment::Unsupported;
      s.Reason = "'" + s.Name + "(...)' is Direct3D 10 syntax";
      SkipGroup();
      Expect(";");
      return s;
    }
    if (Accept("[")) {
      ExpressionNode index;
      std::string error;
      std::vector<double> value;
      if (!ParseExpression(Tokens, At, index, error) || !EvaluateExpression(index, Lookup(), value, error) || value.empty()) {
        ErrorAt(s.Line, "invalid index of state '" + s.Name + "'" + (error.empty() ? "" : ": " + error));
        return s;
      }
      s.Index = static_cast<int>(value[0]);
      Expect("]");
    }
    if (!Expect("=")) return s;
    bool shaderState = EqualNoCase(s.Name, "VertexShader") || EqualNoCase(s.Name, "PixelShader");
    if (shaderState || (Peek().Type == EffectToken::Ident && (Peek().Text == "compile" || Peek().Text == "asm"))) {
      StateAssignment value = ShaderValue(s.Name);
      value.Line = s.Line;
      value.Index = s.Index;
      s = std::move(value);
    } else if (Accept("<")) {
      std::string error;
      if (!ParseExpression(Tokens, At, s.Expression, error, true)) ErrorAt(s.Line, "syntax error in state value: " + error);
      Expect(">");
    } else {
      std::string error;
      if (!ParseExpression(Tokens, At, s.Expression, error)) ErrorAt(s.Line, "syntax error in state value: " + error);
    }
    Expect(";");
    return s;
  }

  // compile profile entry(args) | NULL | asm {...} | <var> | (expression)
  StateAssignment ShaderValue(const std::string& name) {
    StateAssignment s;
    s.Name = name;
    s.Info = FindEffectState(name);
    s.Line = Peek().Line;
    if (Peek().Type == EffectToken::Ident && (Peek().Text == "NULL" || Peek().Text == "null")) {
      ++At;
      s.Form = StateAssignment::Null;
    } else if (Peek().Type == EffectToken::Ident && EqualNoCase(Peek().Text, "asm")) {
      ++At;
      s.Form = StateAssignment::Unsupported;
      s.Reason = "assembly shaders (asm { }) are not supported";
      if (Is("{")) SkipGroup();
    } else if (Accept("compile")) {
      s.Form = StateAssignment::Compile;
      s.Profile = Identifier("a shader profile");
      s.Entry = Identifier("a shader function");
      Expect("(");
      while (Ok && !Accept(")")) {
        ExpressionNode arg;
        std::string error;
        size_t first = At;
        if (!ParseExpression(Tokens, At, arg, error)) {
          ErrorAt(s.Line, "syntax error in arguments of '" + s.Entry + "': " + error);
          break;
        }
        s.Arguments.push_back(TextOf(first, At));
        if (!Is(")")) Expect(",");
      }
    } else if (Accept("<")) {
      std::string error;
      if (!ParseExpression(Tokens, At, s.Expression, error, true)) ErrorAt(s.Line, "syntax error in shader value: " + error);
      Expect(">");
    } else {
      std::string error;
      if (!ParseExpression(Tokens, At, s.Expression, error)) ErrorAt(s.Line, "syntax error in shader value: " + error);
    }
    return s;
  }

  // ---- the text the HLSL compiler sees

  // glslang's HLSL front end gets a few Direct3D 9 idioms wrong; they are rewritten in place (same lines).
  void RewriteForCompiler() {
    std::vector<std::pair<size_t, size_t>> blanked;
    for (const Edit& e : Edits) blanked.emplace_back(e.Offset, e.Offset + e.Length);
    auto isBlanked = [&](size_t offset) {
      for (const auto& b : blanked)
        if (offset >= b.first && offset < b.second) return true;
      return false;
    };
    for (size_t i = 0; i + 1 < Tokens.size(); ++i) {
      const EffectToken& t = Tokens[i];
      const EffectToken& next = Tokens[i + 1];
      if (t.Type == EffectToken::Ident && next.Text == "(" &&
          (t.Text == "fmod" || t.Text == "texCUBEproj" || t.Text == "tex1D")) {
        if (!isBlanked(t.Offset)) Edits.push_back({t.Offset, t.Text.size(), "dx9_" + t.Text});
      } else if (t.Type == EffectToken::Ident && (EqualNoCase(t.Text, "matrix") || EqualNoCase(t.Text, "vector")) &&
                 t.Text != "matrix" && t.Text != "vector" && (next.Type == EffectToken::Ident || next.Text == "<" ||
                                                              (next.Text == ")" && i > 0 && Tokens[i - 1].Text == "("))) {
        // "Matrix World;": the Direct3D compiler takes these type names in any case, glslang only in lower case.
        if (!isBlanked(t.Offset)) {
          std::string lower = EqualNoCase(t.Text, "matrix") ? "matrix" : "vector";
          Edits.push_back({t.Offset, t.Text.size(), lower});
        }
      } else if (t.Type == EffectToken::Ident && t.Text == "sampler1D") {
        // Direct3D 9 has no 1D textures: a 1D sampler reads row 0 of a 2D texture.
        if (!isBlanked(t.Offset)) Edits.push_back({t.Offset, t.Text.size(), "sampler2D"});
      } else if (t.Type == EffectToken::Number && next.Type == EffectToken::Punct && next.Text == "." &&
                 !next.SpaceBefore && !isBlanked(t.Offset)) {
        // 1.xxx: a swizzle on a literal
        Edits.push_back({t.Offset, t.Text.size(), "(" + t.Text + ")"});
      }
    }
  }

  // Applies the edits; blanked text keeps its line breaks so that line numbers stay.
  void ApplyEdits() {
    // Wider edits first where two start together, so that the narrower one falls inside and is dropped.
    std::sort(Edits.begin(), Edits.end(), [](const Edit& a, const Edit& b) {
      return a.Offset != b.Offset ? a.Offset < b.Offset : a.Length > b.Length;
    });
    std::string out;
    size_t at = 0;
    const std::string& text = Source.Text;
    long long delta = 0;
    for (const Edit& e : Edits) {
      if (e.Offset < at) continue; // inside an earlier, wider edit
      out.append(text, at, e.Offset - at);
      size_t end = std::min(text.size(), e.Offset + e.Length);
      if (e.Text.empty()) {
        for (size_t i = e.Offset; i < end; ++i) out += text[i] == '\n' ? '\n' : ' ';
      } else {
        out += e.Text;
        delta += static_cast<long long>(e.Text.size()) - static_cast<long long>(e.Length);
        Shifts.push_back({e.Offset + e.Length, delta});
      }
      at = end;
    }
    out.append(text, std::min(at, text.size()), std::string::npos);
    Model.ShaderSource = std::move(out);
    for (EffectFunction& f : Model.Functions) {
      for (size_t* offset : {&f.Begin, &f.NameBegin, &f.ParametersEnd, &f.BodyBegin, &f.End}) *offset = Remap(*offset);
      for (EffectFunctionParameter& p : f.Parameters) {
        p.Begin = Remap(p.Begin);
        p.End = Remap(p.End);
      }
    }
  }

  // An offset of the preprocessed text in the edited text: replacements change lengths, blanks do not. The
  // applied replacements do not overlap, so their ends rise and the shift of an offset is found by bisection
  // (a walk over every edit per offset made large effects quadratic).
  size_t Remap(size_t offset) const {
    auto after = std::upper_bound(Shifts.begin(), Shifts.end(), offset,
                                  [](size_t at, const Shift& s) { return at < s.End; });
    const long long delta = after == Shifts.begin() ? 0 : std::prev(after)->Delta;
    return static_cast<size_t>(static_cast<long long>(offset) + delta);
  }
};

} // namespace

bool ParseEffect(const PreprocessedSource& source, EffectModel& model, std::string& messages) {
  model = EffectModel{};
  PreprocessedSource rewritten = source;
  rewritten.Text = RewriteHlslIdioms(source.Text);
  return Parser(rewritten, model, messages).Run();
}

HRESULT ParseEffectFile(LPCSTR path, const D3DXMACRO* defines, PreprocessedSource& source, EffectModel& model,
                        std::string& messages) {
  std::string text, why;
  if (!ReadSourceFile(path, text, &why)) {
    messages += std::string(path) + ": error: cannot open the file" + (why.empty() ? "" : ": " + why) + "\n";
    return D3DERR_NOTFOUND;
  }
  std::vector<std::pair<std::string, std::string>> macros;
  for (const D3DXMACRO* m = defines; m && m->Name; ++m) macros.emplace_back(m->Name, m->Definition ? m->Definition : "");
  source = PreprocessSource(text, path, macros);
  messages += source.Messages;
  if (!source.Ok || !ParseEffect(source, model, messages)) return D3DXERR_INVALIDDATA;
  return D3D_OK;
}
