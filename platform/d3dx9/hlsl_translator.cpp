/*
 * Turns the HLSL source of one Direct3D 9 shader into GLSL 330 text plus lists of the registers,
 * samplers and constants it uses. The source is rewritten, compiled by glslang to SPIR-V and
 * handed to SPIRV-Cross; names and decorations must be set before SPIRV-Cross emits its text,
 * because the last step finds declarations by those names. That step keeps the shader body as
 * dx9_main() and adds a new main() that loads private variables from vec4 registers, calls the
 * body and stores its outputs. A Translator object carries the state between the steps and serves
 * a single translation.
 */
#include "platform/d3dx9/hlsl_translator.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv_glsl.hpp>

#include <algorithm>
#include <mutex>
#include <set>
#include <sstream>

#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/varying_slots.h"
#include "platform/d3dx9/hlsl_intrinsics.h"
#include "platform/d3dx9/hlsl_vocabulary.h"

namespace {

// Direct3D 9 idioms that glslang translates wrongly or not at all; the effect parser renames the calls.
// fmod keeps the sign of x (glslang lowers it to GLSL mod, which does not); texCUBEproj has no GLSL equivalent;
// tex1D reads a 2D texture, as 1D samplers are 2D ones here; dx9_element is component k of a value cast to an
// array (every element of a scalar).
const char kPrelude[] =
    "float dx9_element(float v, int k) { return v; }\n"
    "float dx9_element(float2 v, int k) { return v[k]; }\n"
    "float dx9_element(float3 v, int k) { return v[k]; }\n"
    "float dx9_element(float4 v, int k) { return v[k]; }\n"
    "int dx9_element(int v, int k) { return v; }\n"
    "int dx9_element(int2 v, int k) { return v[k]; }\n"
    "int dx9_element(int3 v, int k) { return v[k]; }\n"
    "int dx9_element(int4 v, int k) { return v[k]; }\n"
    "bool dx9_element(bool v, int k) { return v; }\n"
    "bool dx9_element(bool2 v, int k) { return v[k]; }\n"
    "bool dx9_element(bool3 v, int k) { return v[k]; }\n"
    "bool dx9_element(bool4 v, int k) { return v[k]; }\n"
    "float dx9_fmod(float x, float y) { return x - y * trunc(x / y); }\n"
    "float2 dx9_fmod(float2 x, float2 y) { return x - y * trunc(x / y); }\n"
    "float3 dx9_fmod(float3 x, float3 y) { return x - y * trunc(x / y); }\n"
    "float4 dx9_fmod(float4 x, float4 y) { return x - y * trunc(x / y); }\n"
    "float4 dx9_texCUBEproj(samplerCUBE s, float4 t) { return texCUBE(s, t.xyz / t.w); }\n"
    "float4 dx9_tex1D(sampler2D s, float t) { return tex2D(s, float2(t, 0.5)); }\n"
    "#line 1\n";

// The index is always part of Name(), so "COLOR" and "COLOR0" both become "COLOR0" and compare
// equal.
struct Semantic {
  std::string Base; // upper case without index: "TEXCOORD"
  int Index = 0;
  std::string Name() const { return Base + std::to_string(Index); }
};

// Splits a semantic into upper-case base and trailing number: "TexCoord12" gives TEXCOORD and 12.
// The SV_ names are folded into their Direct3D 9 counterparts after the split, so "SV_Target1"
// becomes COLOR1 and later code tests one spelling only.
Semantic ParseSemantic(const std::string& text) {
  Semantic s;
  std::string upper;
  for (char c : text) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // If nothing but digits is found, or the text is empty, npos + 1 wraps to 0 and the base comes
  // out empty.
  size_t digits = upper.find_last_not_of("0123456789") + 1;
  s.Base = upper.substr(0, digits);
  s.Index = digits < upper.size() ? std::atoi(upper.c_str() + digits) : 0;
  if (s.Base == "SV_POSITION") s.Base = "POSITION";
  if (s.Base == "SV_TARGET") s.Base = "COLOR";
  if (s.Base == "SV_DEPTH") s.Base = "DEPTH";
  return s;
}

// call_once lets several threads translate at once: the first one initialises glslang and the
// others wait until it is done.
void InitialiseGlslang() {
  static std::once_flag once;
  std::call_once(once, [] { glslang::InitializeProcess(); });
}

// "ERROR: 0:12: 'x' : undeclared identifier" -> line 12, "'x' : undeclared identifier"
std::vector<HlslDiagnostic> ParseInfoLog(const std::string& log) {
  // Keeps the ERROR and WARNING lines of a glslang log and drops the rest. The severity is put
  // back in front of the message in lower case.
  std::vector<HlslDiagnostic> out;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    bool error = line.compare(0, 7, "ERROR: ") == 0;
    bool warning = line.compare(0, 9, "WARNING: ") == 0;
    if (!error && !warning) continue;
    std::string rest = line.substr(error ? 7 : 9);
    HlslDiagnostic d;
    // For "0:12: 'x'" the colons are at 1 and 4, and the first non-digit after position 1 is also
    // at 4, so 12 is the line. If the text between the colons is empty or not a number, the
    // message stays whole and no line is set.
    size_t colon1 = rest.find(':');
    size_t colon2 = colon1 == std::string::npos ? colon1 : rest.find(':', colon1 + 1);
    if (colon2 != std::string::npos && colon2 > colon1 + 1 &&
        rest.find_first_not_of("0123456789", colon1 + 1) == colon2) {
      d.Line = std::atoi(rest.c_str() + colon1 + 1);
      rest = rest.substr(colon2 + 1);
    }
    size_t first = rest.find_first_not_of(' ');
    rest = first == std::string::npos ? std::string() : rest.substr(first);
    // These are glslang's closing summaries, which tell nothing about the source. Without them a
    // failed compile can yield an empty list, so callers add a message of their own in that case.
    if (rest.find("compilation terminated") != std::string::npos || rest.find("compilation errors") != std::string::npos)
      continue;
    d.Message = (error ? "error: " : "warning: ") + rest;
    out.push_back(d);
  }
  return out;
}

// Base types other than int, uint and bool all count as float, which the callers take to mean that
// a register value needs no conversion.
std::string GlslScalar(const spirv_cross::SPIRType& t) {
  switch (t.basetype) {
    case spirv_cross::SPIRType::Int: return "int";
    case spirv_cross::SPIRType::UInt: return "uint";
    case spirv_cross::SPIRType::Boolean: return "bool";
    default: return "float";
  }
}

// Looks at scalar type and width only: three ints give "ivec3". Columns and array sizes are
// ignored, so callers must have ruled out matrices and must add array brackets themselves.
std::string GlslVectorType(const spirv_cross::SPIRType& t) {
  std::string scalar = GlslScalar(t);
  if (t.vecsize == 1) return scalar;
  std::string prefix = scalar == "float" ? "" : scalar == "int" ? "i" : scalar == "uint" ? "u" : "b";
  return prefix + "vec" + std::to_string(t.vecsize);
}

// Four components need no swizzle on a vec4, so 4 gives an empty string, as does anything larger.
const char* Swizzle(unsigned n) {
  static const char* const kSwizzles[] = {"", ".x", ".xy", ".xyz", ""};
  return kSwizzles[std::min(n, 4u)];
}

// A vec4 register value as the (narrower or integer) type t.
std::string FromVec4(const std::string& v, const spirv_cross::SPIRType& t) {
  // Builds a GLSL expression, not a value: for a two-component int, "r" becomes "ivec2(r.xy)".
  std::string narrowed = v + Swizzle(t.vecsize);
  std::string type = GlslVectorType(t);
  if (GlslScalar(t) == "float") return narrowed;
  // SPIR-V allows no bool in a uniform block, so glslang carries such a bool as uint. Testing
  // against zero keeps a register value of 0.5 true, where a plain conversion would truncate it to
  // 0.
  if (GlslScalar(t) == "bool" || GlslScalar(t) == "uint") {
    if (t.vecsize == 1) return type + "(" + narrowed + " != 0.0)";
    return type + "(notEqual(" + narrowed + ", vec" + std::to_string(t.vecsize) + "(0.0)))";
  }
  return type + "(" + narrowed + ")";
}

// A value of type t widened to a vec4 register: missing components are 0, and w is `w`.
std::string ToVec4(const std::string& v, const spirv_cross::SPIRType& t, const char* w = "1.0") {
  // The reverse of FromVec4. A float2 v becomes "vec4(v, 0.0, 1.0)" and an int v becomes
  // "vec4(float(v), 0.0, 0.0, 1.0)"; four components are at most converted, and then `w` goes
  // unused.
  std::string value = GlslScalar(t) == "float" ? v : (t.vecsize == 1 ? "float(" + v + ")" : "vec" + std::to_string(t.vecsize) + "(" + v + ")");
  if (t.vecsize >= 4) return value;
  std::string padding;
  for (uint32_t i = t.vecsize; i < 3; ++i) padding += ", 0.0";
  return "vec4(" + value + padding + ", " + w + ")";
}

// Runs one translation. It holds references to the request, the result and the diagnostics, so all
// three must outlive it, and its lists and strings only grow, so a second Run() on the same object
// would mix two shaders.
class Translator {
 public:
  Translator(const HlslTranslationRequest& request, HlslTranslation& result, std::vector<HlslDiagnostic>& diagnostics)
      : Request(request), Result(result), Diagnostics(diagnostics), Vertex(IsVertexProfile(request.Profile)),
        Prefix(Vertex ? "vs" : "ps") {}

  // Returns false only after at least one diagnostic has been added. The result may be partly
  // filled by then, so callers must not use it after a failure.
  bool Run() {
    if (!IsSupportedProfile(Request.Profile)) return Fail("unsupported shader profile '" + Request.Profile + "'");
    if (!NestingFits()) return false;
    std::vector<uint32_t> spirv;
    if (!CompileToSpirv(spirv)) return false;
    // SPIRV-Cross reports constructs it cannot express by throwing; the exception ends here and
    // becomes a diagnostic.
    try {
      return CrossCompile(spirv);
    } catch (const std::exception& e) {
      return Fail(std::string("translation to GLSL failed: ") + e.what());
    }
  }

 private:
  // One register of the shader's interface; an array (float2 uv[3] : TEXCOORD1) has one per element.
  struct Interface {
    uint32_t Id;
    std::string Private;  // the name the translated code uses: the variable, or an element of it
    std::string External; // the vec4 the device binds, empty for built-ins
    std::string Init;     // for inputs: how the private variable is loaded
    // Points into the SPIRV-Cross compiler's own type table, so it is valid only while the
    // compiler object in CrossCompile lives. Assemble, the last user, is called from there.
    const spirv_cross::SPIRType* Type;
    std::string Declared; // the variable SPIRV-Cross declares
    UINT Elements = 0;    // its array size, 0 when it is no array
  };

  const HlslTranslationRequest& Request;
  HlslTranslation& Result;
  std::vector<HlslDiagnostic>& Diagnostics;
  // Must stay declared before Prefix: members are initialised in declaration order, and Prefix is
  // chosen from this value.
  bool Vertex;
  std::string Prefix;
  std::vector<Interface> Inputs, Outputs;
  // Stays empty, like LoadConstants, when the shader has no globals.
  std::string ConstantsBlock; // declarations that replace the plain uniform struct
  std::string LoadConstants;  // statements of dx9_load_constants()
  // Indexed by member number of the globals block, so names must be added for every member, in
  // order, before PrepareConstants looks them up.
  std::vector<std::string> GlobalNames; // HLSL names of the globals' members

  // glslang parses brackets recursively and would overflow the stack on absurd nesting; real shaders stay far
  // below the limit.
  bool NestingFits() {
    // The three bracket kinds share one count, so 256 open at once pass and the 257th fails with
    // the line it stands on. Whether the kinds match is left to glslang.
    constexpr int kMaxNesting = 256;
    int depth = 0, line = 1;
    for (char c : Request.Source) {
      if (c == '\n') ++line;
      if (c == '(' || c == '[' || c == '{') {
        if (++depth > kMaxNesting) return Fail("brackets nested too deeply", line);
      } else if (c == ')' || c == ']' || c == '}') {
        --depth;
      }
    }
    return true;
  }

  bool Fail(const std::string& message, int line = 0) {
    Diagnostics.push_back({line, "error: " + message});
    return false;
  }

  // Takes the source through text rewriting, parsing, linking and SPIR-V generation. `spirv` is
  // filled only by the last step.
  bool CompileToSpirv(std::vector<uint32_t>& spirv) {
    InitialiseGlslang();
    EShLanguage stage = Vertex ? EShLangVertex : EShLangFragment;
    std::string text = kPrelude + WithDirect3DIntrinsics(RewriteHlslVocabulary(Request.Source));
    if (Request.PackRowMajor) text = "#pragma pack_matrix(row_major)\n#line 1\n" + text;
    // glslang keeps these pointers without copying the text, so `text` must live until parsing is
    // done.
    const char* strings[] = {text.c_str()};
    const int lengths[] = {static_cast<int>(text.size())};
    glslang::TShader shader(stage);
    shader.setStringsWithLengths(strings, lengths, 1);
    // The entry point is looked up in the rewritten text, so its name has to go through the
    // vocabulary too.
    std::string entry = GlslangHlslName(Request.Entry);
    shader.setEntryPoint(entry.c_str());
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Makes glslang write the HLSL semantics into the SPIR-V as string decorations.
    // PrepareInterface depends on them to tell which register a variable belongs to.
    shader.setEnvTargetHlslFunctionality1();
    // The Vulkan rules want a binding and a location on every resource, which Direct3D 9 source
    // does not give. The numbers made up here are removed again before GLSL is written.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    EShMessages messages =
        static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    // Passed on only when parsing fails; the warnings of a shader that compiles are dropped.
    std::vector<HlslDiagnostic> log = ParseInfoLog(shader.getInfoLog());
    if (!parsed) {
      Diagnostics.insert(Diagnostics.end(), log.begin(), log.end());
      if (log.empty()) Fail("the shader does not compile");
      return false;
    }
    // Declared after the shader so that it is destroyed first, since the program keeps a pointer
    // to the shader.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
      std::vector<HlslDiagnostic> linkLog = ParseInfoLog(program.getInfoLog());
      Diagnostics.insert(Diagnostics.end(), linkLog.begin(), linkLog.end());
      if (linkLog.empty()) Fail("entry point '" + Request.Entry + "' cannot be linked");
      return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false; // the optimizer legalises HLSL (samplers passed to functions)
    spv::SpvBuildLogger logger;
    glslang::GlslangToSpv(*program.getIntermediate(stage), spirv, &logger, &options);
    if (spirv.empty()) return Fail("SPIR-V generation failed: " + logger.getAllMessages());
    return true;
  }

  // Renames and redecorates the module, lets SPIRV-Cross print it and then reshapes the text. The
  // globals' registers are worked out after compile(), because Load needs the member names as
  // SPIRV-Cross finally spells them.
  bool CrossCompile(const std::vector<uint32_t>& spirv) {
    spirv_cross::CompilerGLSL compiler(spirv);
    spirv_cross::CompilerGLSL::Options options;
    options.version = 330;
    options.es = false;
    options.enable_420pack_extension = false;
    // Prints the globals as `uniform dx9_Globals dx9_G;` instead of a uniform block. Assemble
    // looks for exactly that line and puts the register array in its place.
    options.emit_uniform_buffer_as_plain_uniforms = true;
    options.enable_row_major_load_workaround = false;
    compiler.set_common_options(options);
    spirv_cross::ShaderResources resources = compiler.get_shader_resources();

    if (!PrepareInterface(compiler, resources.stage_inputs, true) ||
        !PrepareInterface(compiler, resources.stage_outputs, false))
      return false;
    PrepareSamplers(compiler, resources.sampled_images);
    // SPIR-V never uses 0 as an id, so 0 stands for a shader without globals.
    uint32_t globals = 0;
    for (const spirv_cross::Resource& r : resources.uniform_buffers) {
      globals = r.id;
      // The HLSL names, before SPIRV-Cross renames those that are GLSL keywords ("output" -> "_output").
      const spirv_cross::SPIRType& block = compiler.get_type(r.base_type_id);
      for (uint32_t m = 0; m < block.member_types.size(); ++m)
        GlobalNames.push_back(OriginalHlslName(compiler.get_member_name(r.base_type_id, m)));
      compiler.set_name(r.base_type_id, "dx9_Globals");
      compiler.set_name(r.id, "dx9_G");
      compiler.unset_decoration(r.id, spv::DecorationBinding);
      compiler.unset_decoration(r.id, spv::DecorationDescriptorSet);
    }
    std::string glsl = compiler.compile();
    if (globals && !PrepareConstants(compiler, globals)) return false;
    return Assemble(glsl);
  }

  // Called once for inputs and once for outputs. Gives each variable a register name and records
  // how main() loads or stores it; outputs that map onto GLSL built-ins are only redecorated.
  bool PrepareInterface(spirv_cross::CompilerGLSL& compiler, const spirv_cross::SmallVector<spirv_cross::Resource>& list,
                        bool input) {
    // Names taken so far in this direction. With two variables marked TEXCOORD0, the second insert
    // fails and its index moves up to 1. Inputs and outputs have separate sets, so the same
    // semantic may occur in both.
    std::set<std::string> used;
    for (const spirv_cross::Resource& r : list) {
      const spirv_cross::SPIRType& type = compiler.get_type(r.type_id);
      std::string text = compiler.get_decoration_string(r.id, spv::DecorationHlslSemanticGOOGLE);
      Semantic s = ParseSemantic(text);
      // glslang gives every element of an array (float4 t[2] : TEXCOORD0) the array's semantic; Direct3D gives
      // element i the index after it.
      while (!used.insert(s.Name()).second) ++s.Index;
      bool position = s.Base == "POSITION";
      bool special = position || s.Base == "DEPTH" || s.Base == "VPOS" || s.Base == "VFACE";
      if (type.array.size() > 1 || (!type.array.empty() && special) || type.columns > 1 ||
          type.basetype == spirv_cross::SPIRType::Struct)
        return Fail("the " + std::string(input ? "input" : "output") + " '" + text + "' has a type Direct3D 9 registers cannot carry");
      // Becomes gl_FragDepth, which the shader body writes directly, so it gets no entry in
      // Outputs and main() copies nothing.
      if (!Vertex && !input && s.Base == "DEPTH") {
        compiler.unset_decoration(r.id, spv::DecorationLocation);
        compiler.set_decoration(r.id, spv::DecorationBuiltIn, spv::BuiltInFragDepth);
        continue;
      }
      if (Vertex && !input && position) {
        // The device expects gl_Position in Direct3D clip space and appends its own fix-up.
        compiler.unset_decoration(r.id, spv::DecorationLocation);
        compiler.set_decoration(r.id, spv::DecorationBuiltIn, spv::BuiltInPosition);
        continue;
      }
      // This is the private variable that the shader body uses, in its own type. The vec4 that the
      // device binds gets a different name in AddRegister.
      std::string declared = "dx9_" + std::string(input ? "in_" : "out_") + s.Name();
      compiler.set_name(r.id, declared);
      compiler.unset_decoration(r.id, spv::DecorationLocation);
      compiler.unset_decoration(r.id, spv::DecorationComponent);
      if (!type.array.empty()) {
        // uv[3] : TEXCOORD1 takes TEXCOORD1, TEXCOORD2 and TEXCOORD3.
        UINT elements = std::max<uint32_t>(type.array[0], 1);
        for (UINT k = 0; k < elements; ++k) {
          Semantic element = s;
          element.Index += static_cast<int>(k);
          // Reserves the register of every element: after uv[3] : TEXCOORD1, another variable
          // marked TEXCOORD1 moves on to TEXCOORD4.
          used.insert(element.Name());
          Interface io{r.id, declared + "[" + std::to_string(k) + "]", "", "", &type, declared, elements};
          if (!AddRegister(io, element, text, input)) return false;
        }
        continue;
      }
      Interface io{r.id, declared, "", "", &type, declared, 0};
      // gl_FragCoord puts pixel centres on halves, so the second pixel of a row has x = 1.5;
      // taking off 0.5 gives the 1.0 that VPOS expects.
      if (!Vertex && input && (s.Base == "VPOS" || position)) {
        // Pixel coordinates: the device renders top row first with pixel centres on integers.
        io.Init = FromVec4("vec4(gl_FragCoord.xy - vec2(0.5), gl_FragCoord.zw)", type);
        // A position input keeps the half-pixel centres, as SV_Position has them, so the same
        // pixel reads 1.5 here.
        if (position) io.Init = FromVec4("gl_FragCoord", type);
      } else if (!Vertex && input && s.Base == "VFACE") {
        // VFACE is a signed number whose sign tells the side, while GLSL offers a bool.
        io.Init = FromVec4("vec4(gl_FrontFacing ? 1.0 : -1.0)", type);
      } else {
        if (!AddRegister(io, s, text, input)) return false;
        continue;
      }
      (input ? Inputs : Outputs).push_back(io);
    }
    return true;
  }

  // An input or output the device binds by semantic.
  bool AddRegister(Interface& io, const Semantic& s, const std::string& text, bool input) {
    // ReadUsageName has to consume the whole base. A null result or leftover characters mean that
    // the semantic is not one a vertex declaration knows, and the shader is refused.
    BYTE usage = 0;
    const char* rest = ReadUsageName(s.Base.c_str(), usage);
    if (!rest || *rest) return Fail("unknown semantic '" + text + "'");
    bool pixelOutput = !Vertex && !input;
    if (pixelOutput && s.Base != "COLOR") return Fail("a pixel shader cannot write '" + text + "'");
    // Vertex outputs and pixel inputs share the plain "d3d_" prefix, because GLSL 330 links the
    // two stages by name: both sides call TEXCOORD0 "d3d_TEXCOORD0". Vertex inputs and pixel
    // outputs get prefixes of their own so that they cannot clash with these.
    io.External = pixelOutput ? "d3d_out_" + s.Name() : (Vertex && input ? "d3d_in_" : "d3d_") + s.Name();
    ShaderVarying v{usage, static_cast<BYTE>(s.Index), io.External};
    // Pixel outputs are not listed, since their target number goes into the GLSL as a layout
    // location.
    if (!pixelOutput) (input ? Result.Code.Inputs : Result.Code.Outputs).push_back(v);
    if (input) io.Init = FromVec4(io.External, *io.Type);
    (input ? Inputs : Outputs).push_back(io);
    return true;
  }

  // Gives each sampler a stage: the requested register if there is one, otherwise the lowest stage
  // still free, handed out in the order of Request.Samplers.
  void PrepareSamplers(spirv_cross::CompilerGLSL& compiler, const spirv_cross::SmallVector<spirv_cross::Resource>& list) {
    std::set<UINT> taken;
    std::vector<std::pair<const spirv_cross::Resource*, int>> ordered; // resource, explicit register
    for (const spirv_cross::Resource& r : list) {
      std::string name = OriginalHlslName(compiler.get_name(r.id));
      int order = static_cast<int>(Request.Samplers.size());
      int reg = -1;
      for (size_t i = 0; i < Request.Samplers.size(); ++i)
        if (Request.Samplers[i].first == name) {
          order = static_cast<int>(i);
          reg = Request.Samplers[i].second;
        }
      if (reg >= 0) taken.insert(static_cast<UINT>(reg));
      // The place in the request weighs more than the register: entry 2 with register 5 gets 2053,
      // entry 3 with register 0 gets 3072. Samplers absent from the request share the highest
      // place, and the stable sort keeps them in SPIRV-Cross's order.
      ordered.emplace_back(&r, order * 1024 + (reg >= 0 ? reg : 1023));
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // `taken` already holds all explicit registers at this point. With 0 and 2 explicit, the
    // samplers without a register get 1, 3 and so on.
    UINT next = 0;
    for (const auto& entry : ordered) {
      const spirv_cross::Resource& r = *entry.first;
      std::string name = OriginalHlslName(compiler.get_name(r.id));
      int reg = -1;
      for (const auto& s : Request.Samplers)
        if (s.first == name) reg = s.second;
      UINT stage = 0;
      if (reg >= 0) {
        stage = static_cast<UINT>(reg);
      } else {
        while (taken.count(next)) ++next;
        stage = next;
        taken.insert(next);
      }
      const spirv_cross::SPIRType& type = compiler.get_type(r.type_id);
      DWORD textureType = type.image.dim == spv::DimCube ? D3DSTT_CUBE : type.image.dim == spv::Dim3D ? D3DSTT_VOLUME : D3DSTT_2D;
      // Uniform names are shared by all stages of a linked GLSL program, so the prefix keeps a
      // vertex and a pixel sampler of the same name apart.
      std::string glslName = "dx9_" + Prefix + "_" + name;
      compiler.set_name(r.id, glslName);
      compiler.unset_decoration(r.id, spv::DecorationBinding);
      compiler.unset_decoration(r.id, spv::DecorationDescriptorSet);
      // Direct3D 9 numbers vertex samplers from D3DVERTEXTEXTURESAMPLER0 (257) up, so vertex stage
      // 1 is reported as 258.
      UINT deviceStage = Vertex ? D3DVERTEXTEXTURESAMPLER0 + stage : stage;
      Result.Code.Samplers.push_back({glslName, deviceStage, textureType});
      Result.Samplers.push_back({name, deviceStage});
    }
  }

  // Registers one member takes: a register per vector, per matrix column (the default column_major packing,
  // which SPIR-V marks RowMajor) or row, structs member by member.
  UINT Registers(const spirv_cross::CompilerGLSL& compiler, const spirv_cross::SPIRType& type, bool rowMajorDecorated) const {
    // A float4x3 has columns = 4 and vecsize = 3 here, as glslang maps HLSL rows to SPIR-V
    // columns. An array of two takes 2 * 3 = 6 registers in column_major packing and 2 * 4 = 8 in
    // row_major. A scalar fills a whole register, so float a[4] takes four.
    UINT count = 1;
    for (uint32_t size : type.array) count *= std::max<uint32_t>(size, 1);
    UINT element = 1;
    if (type.basetype == spirv_cross::SPIRType::Struct) {
      // Each member carries its own packing decoration, so the flag passed in for the struct
      // itself is not used.
      element = 0;
      for (uint32_t i = 0; i < type.member_types.size(); ++i)
        element += Registers(compiler, compiler.get_type(type.member_types[i]),
                             compiler.has_member_decoration(type.self, i, spv::DecorationRowMajor));
    } else if (type.columns > 1) {
      element = rowMajorDecorated ? type.vecsize : type.columns;
    }
    return count * element;
  }

  // Emits statements that fill `path` (of `type`) from the registers starting at `reg`.
  void Load(const spirv_cross::CompilerGLSL& compiler, const std::string& path, const spirv_cross::SPIRType& type,
            bool rowMajorDecorated, const std::string& reg, int depth) {
    // Peels off one array dimension per call, outermost first, and recurses on a copy of the type.
    // A float4 a[3] at register 7 gives a loop over i0 that reads "dx9_vs_c[7 + i0 * 1 + 0]" in a
    // vertex shader.
    if (!type.array.empty()) {
      spirv_cross::SPIRType element = type;
      uint32_t size = element.array.back();
      element.array.pop_back();
      element.array_size_literal.pop_back();
      UINT stride = Registers(compiler, element, rowMajorDecorated);
      // The depth makes the loop variable unique, so nested arrays use i0, i1 and so on in one
      // index expression.
      std::string i = "i" + std::to_string(depth);
      LoadConstants += "    for (int " + i + " = 0; " + i + " < " + std::to_string(size) + "; ++" + i + ")\n    {\n";
      // `reg` is text and only ever has further terms added to it, which is why it needs no
      // parentheses. Multiplying it would need them.
      Load(compiler, path + "[" + i + "]", element, rowMajorDecorated, reg + " + " + i + " * " + std::to_string(stride), depth + 1);
      LoadConstants += "    }\n";
      return;
    }
    if (type.basetype == spirv_cross::SPIRType::Struct) {
      // Counts registers, not bytes. It must advance by the same Registers() result that
      // PrepareConstants reserved, or later members would read the wrong constants.
      UINT offset = 0;
      for (uint32_t m = 0; m < type.member_types.size(); ++m) {
        const spirv_cross::SPIRType& memberType = compiler.get_type(type.member_types[m]);
        bool memberRowMajor = compiler.has_member_decoration(type.self, m, spv::DecorationRowMajor);
        Load(compiler, path + "." + compiler.get_member_name(type.self, m), memberType, memberRowMajor,
             reg + " + " + std::to_string(offset), depth);
        offset += Registers(compiler, memberType, memberRowMajor);
      }
      return;
    }
    std::string file = "dx9_" + Prefix + "_c";
    auto at = [&](UINT k) { return file + "[" + reg + " + " + std::to_string(k) + "]"; };
    if (type.columns > 1) {
      // GLSL column i is HLSL row i (glslang's mapping); HLSL rows = columns, HLSL columns = vecsize.
      UINT rows = type.columns, columns = type.vecsize;
      std::string value;
      // For a column_major float4x3 this gives transpose(mat3x4(c0, c1, c2)): three registers of
      // four values each, turned into the mat4x3 that the body expects. In row_major packing the
      // four registers are used as they are, cut to .xyz.
      if (rowMajorDecorated) { // column_major HLSL: register k holds HLSL column k
        value = "transpose(mat" + std::to_string(columns) + "x" + std::to_string(rows) + "(";
        for (UINT k = 0; k < columns; ++k) value += (k ? ", " : "") + at(k) + Swizzle(rows);
        value += "))";
      } else { // row_major HLSL: register k holds HLSL row k
        value = "mat" + std::to_string(rows) + "x" + std::to_string(columns) + "(";
        for (UINT k = 0; k < rows; ++k) value += (k ? ", " : "") + at(k) + Swizzle(columns);
        value += ")";
      }
      LoadConstants += "    " + path + " = " + value + ";\n";
      return;
    }
    LoadConstants += "    " + path + " = " + FromVec4(at(0), type) + ";\n";
  }

  // Assigns registers to the globals in two passes, explicit ones first, then builds the constant
  // block and the statements that unpack it. Fails only when the registers run past 256.
  bool PrepareConstants(const spirv_cross::CompilerGLSL& compiler, uint32_t globals) {
    const spirv_cross::SPIRType& block = compiler.get_type(compiler.get_type_from_variable(globals).self);
    // Members the shader really reads. The others get no register, no load and no entry in the
    // result, and an explicit register on an unused global reserves nothing.
    std::set<uint32_t> active;
    for (const spirv_cross::BufferRange& range : compiler.get_active_buffer_ranges(globals)) active.insert(range.index);
    std::vector<std::pair<UINT, UINT>> taken; // [first, end) of explicit registers
    std::vector<UINT> registerOf(block.member_types.size(), 0);
    std::vector<UINT> countOf(block.member_types.size(), 0);
    for (uint32_t m = 0; m < block.member_types.size(); ++m) {
      countOf[m] = Registers(compiler, compiler.get_type(block.member_types[m]),
                             compiler.has_member_decoration(block.self, m, spv::DecorationRowMajor));
      auto reg = Request.Registers.find(GlobalNames[m]);
      if (reg != Request.Registers.end() && active.count(m)) {
        registerOf[m] = static_cast<UINT>(reg->second);
        taken.emplace_back(registerOf[m], registerOf[m] + countOf[m]);
      }
    }
    // Direct3D assigns the remaining globals that the shader uses in declaration order, around explicit ones.
    UINT next = 0, end = 0;
    for (uint32_t m = 0; m < block.member_types.size(); ++m) {
      const std::string& name = GlobalNames[m];
      if (!active.count(m)) continue;
      if (!Request.Registers.count(name)) {
        // Repeats until a full pass finds no overlap, since stepping over one range can land in
        // another seen earlier. With [4, 8) and [0, 2) taken in that order and four registers
        // needed, `next` goes from 0 to 2 in the first pass and to 8 in the second.
        for (bool moved = true; moved;) {
          moved = false;
          for (const auto& t : taken)
            if (next < t.second && next + countOf[m] > t.first) {
              next = t.second;
              moved = true;
            }
        }
        registerOf[m] = next;
        next += countOf[m];
      }
      // Covers explicit registers too, so a float4x4 placed at 254 ends at 258 and is refused
      // below.
      end = std::max(end, registerOf[m] + countOf[m]);
      Result.Constants.push_back({name, registerOf[m], countOf[m]});
      Load(compiler, "dx9_G." + compiler.get_member_name(block.self, m), compiler.get_type(block.member_types[m]),
           compiler.has_member_decoration(block.self, m, spv::DecorationRowMajor), std::to_string(registerOf[m]), 0);
    }
    if (end > 256) return Fail("the shader's constants need more than the 256 registers Direct3D 9 has");
    Result.Code.FloatBlock = "dx9_" + Prefix + "_constants";
    // GLSL has no zero-length arrays, so one register is declared even if none of the globals is
    // used.
    Result.Code.FloatRegisters = std::max<UINT>(end, 1);
    // std140 gives each vec4 of the array 16 bytes, so register n lies at byte 16 * n. dx9_G turns
    // from a uniform into an ordinary global, which main() can fill before the body reads it.
    ConstantsBlock = "layout(std140) uniform " + Result.Code.FloatBlock + "\n{\n    vec4 dx9_" + Prefix + "_c[" +
                     std::to_string(Result.Code.FloatRegisters) + "];\n};\ndx9_Globals dx9_G;\n\n";
    return true;
  }

  // Rewrites SPIRV-Cross's output into the contract's form.
  bool Assemble(const std::string& glsl) {
    // Works line by line on the exact spelling SPIRV-Cross prints, so the names set earlier and
    // the patterns tested here must be changed together.
    std::istringstream in(glsl);
    std::string line, out;
    bool mainFound = false;
    while (std::getline(in, line)) {
      if (line == "uniform dx9_Globals dx9_G;") {
        out += ConstantsBlock;
        continue;
      }
      // The body gets a new name so that the main() added below can wrap it.
      if (line == "void main()") {
        line = "void dx9_main()";
        mainFound = true;
      }
      // All elements of an array match the same line. The flag makes the private array appear
      // once, while each element still gets its own vec4.
      bool declared = false;
      for (const std::vector<Interface>* list : {&Inputs, &Outputs})
        for (const Interface& io : *list) {
          std::string size = io.Elements ? "[" + std::to_string(io.Elements) + "]" : "";
          std::string tail = " " + io.Declared + size + ";";
          // Accepts only unindented lines that end in the name and hold no '=', so declarations
          // are replaced and statements that use the variable are not. The space at the front of
          // `tail` stops a match inside a longer name.
          if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
              line.find('=') == std::string::npos && line.find("    ") != 0) {
            // "in vec2 dx9_in_TEXCOORD0;" in a pixel shader becomes a plain "vec2
            // dx9_in_TEXCOORD0;" followed by "in vec4 d3d_TEXCOORD0;".
            if (!declared) out += GlslVectorType(*io.Type) + " " + io.Declared + size + ";\n";
            if (!io.External.empty()) {
              bool pixelOutput = !Vertex && list == &Outputs;
              // The last character of the name is the render target: d3d_out_COLOR1 gets location
              // 1.
              std::string layout = pixelOutput ? "layout(location = " + io.External.substr(io.External.size() - 1) + ") " : "";
              out += layout + (list == &Inputs ? "in" : "out") + std::string(" vec4 ") + io.External + ";\n";
            }
            declared = true;
          }
        }
      if (!declared) out += line + "\n";
    }
    if (!mainFound) return Fail("the translated shader has no main function");
    out += "\nvoid main()\n{\n";
    // Constants and inputs must be loaded before dx9_main() runs, and outputs can be copied only
    // after it, as the body touches just the private variables.
    if (!LoadConstants.empty()) out += LoadConstants;
    for (const Interface& io : Inputs) out += "    " + io.Private + " = " + io.Init + ";\n";
    out += "    dx9_main();\n";
    // Registers are always full vec4s. A pixel shader that returns a float3 colour gets alpha 1.0,
    // while for vertex outputs UnwrittenW chooses w by the register's name.
    for (const Interface& io : Outputs)
      if (!io.External.empty())
        out += "    " + io.External + " = " + ToVec4(io.Private, *io.Type, Vertex ? UnwrittenW(io.External) : "1.0") +
               ";\n";
    out += "}\n";
    Result.Code.Pixel = !Vertex;
    // Vertex shaders before model 3 have their colour outputs clamped to 0..1 by Direct3D 9, so
    // vs_2_0 sets this flag and vs_3_0 does not.
    Result.Code.SaturatedColors = Vertex && Request.Profile.compare(0, 4, "vs_3") != 0;
    Result.Code.Glsl = std::move(out);
    return true;
  }
};

} // namespace

// Tests the prefix alone, so it is true for made-up profiles as well; Run() checks the full name
// before anything depends on the answer.
bool IsVertexProfile(const std::string& profile) { return profile.compare(0, 3, "vs_") == 0; }

// The match is exact and case-sensitive: "VS_2_0" is refused.
bool IsSupportedProfile(const std::string& profile) {
  static const char* const kProfiles[] = {"vs_1_0", "vs_1_1", "vs_2_0", "vs_2_a", "vs_2_x", "vs_2_sw", "vs_3_0", "vs_3_sw",
                                          "ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b",
                                          "ps_2_x", "ps_2_sw", "ps_3_0", "ps_3_sw"};
  for (const char* p : kProfiles)
    if (profile == p) return true;
  return false;
}

bool TranslateHlsl(const HlslTranslationRequest& request, HlslTranslation& result,
                   std::vector<HlslDiagnostic>& diagnostics) {
  // The result starts empty on every call, but the diagnostics are appended to whatever the
  // caller's list already holds.
  result = HlslTranslation{};
  return Translator(request, result, diagnostics).Run();
}

std::string HlslTranslatorVersion() {
  // Only the glslang numbers follow the library that is built in. The first part and the
  // SPIRV-Cross part are literals and have to be edited by hand when the translator or that
  // library changes.
  return "vexa-hlsl-4 glslang-" + std::to_string(GLSLANG_VERSION_MAJOR) + "." + std::to_string(GLSLANG_VERSION_MINOR) +
         "." + std::to_string(GLSLANG_VERSION_PATCH) + " spirv-cross-2021.01.15";
}
