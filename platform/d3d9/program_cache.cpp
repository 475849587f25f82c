/*
 * Builds GL programs from Direct3D shaders and fixed-function keys, and keeps each result for
 * reuse. A pixel stage comes first, because the vertex stage is then generated or wrapped to
 * supply the inputs that pixel stage reads; Link joins the two by their GL shader names. Each
 * compiled stage carries the block bindings and sampler units that Link applies to the program.
 * Failures are cached like successes, so a bad source or pair is tried and logged once, not at
 * every draw. Forget drops what was built from one shader. A GL context must be current
 * throughout.
 */
#include "platform/d3d9/program_cache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/d3d9/fixed_constants.h"
#include "platform/d3d9/gl_state_cache.h"
#include "platform/d3d9/shader_code.h"

// Uniform block bindings are one range of numbers per context. If these overlapped, two different
// blocks would read the same buffer.
static_assert(kFixedVertexBlockBinding >= kBlockBindingCount, "block bindings overlap");

namespace {

// Vertex attributes are named d3d_in_<USAGE><index>; the semantic is read back from the name.
bool ParseAttributeName(const char* name, BYTE& usage, BYTE& usageIndex) {
  const char* prefix = "d3d_in_";
  if (std::strncmp(name, prefix, std::strlen(prefix)) != 0) return false;
  const char* digits = ReadUsageName(name + std::strlen(prefix), usage);
  if (!digits || *digits < '0' || *digits > '9') return false;
  usageIndex = static_cast<BYTE>(std::atoi(digits));
  return true;
}

std::vector<StageVarying> CodeVaryings(const ShaderCode& code, const std::vector<ShaderVarying>& list) {
  std::vector<StageVarying> varyings;
  for (const ShaderVarying& v : list) {
    // A result of 0 from DeclaredComponents is replaced by a full four components.
    int components = DeclaredComponents(code.Glsl, v.Name);
    varyings.push_back({v.Name, components ? components : 4});
  }
  return varyings;
}

// A pixel stage's inputs, and the forms vertex stages are chosen by, worked out once.
void SetInputs(CompiledStage& stage, std::vector<StageVarying> inputs) {
  // Both forms must be worked out before the move, which takes the list's contents away.
  stage.Slots = SlotSignature(inputs);
  stage.Signature = SignatureText(inputs);
  stage.Varyings = std::move(inputs);
}

void AddCodeBindings(const ShaderCode& code, CompiledStage& stage) {
  // A stage's blocks take consecutive bindings: floats at `first`, integers at `first` + 1,
  // booleans at `first` + 2. The offsets are fixed, so a shader without an integer block still has
  // its booleans at `first` + 2.
  GLuint first = code.Pixel ? kPixelFloatBinding : kVertexFloatBinding;
  if (!code.FloatBlock.empty()) stage.Blocks.push_back({code.FloatBlock, first});
  if (!code.IntBlock.empty()) stage.Blocks.push_back({code.IntBlock, first + 1});
  if (!code.BoolBlock.empty()) stage.Blocks.push_back({code.BoolBlock, first + 2});
  // Texture units are numbered as the device's sampler arrays.
  for (const ShaderSampler& sampler : code.Samplers) {
    int unit = SamplerIndex(sampler.Stage);
    if (unit >= 0) stage.Samplers.push_back({sampler.Name, unit});
  }
}

// The GL compiler's or linker's log as the one line a failure logs.
std::string OneLine(const char* log) {
  std::string line;
  for (const char* c = log; *c; ++c) {
    bool space = *c == '\n' || *c == '\r' || *c == '\t';
    if (space && (line.empty() || line.back() == ' ')) continue;
    line += space ? ' ' : *c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

} // namespace

ProgramCache::~ProgramCache() {
  // GL ignores the name 0 in both delete calls, so entries that hold no object need no test.
  for (auto& entry : programs_) glDeleteProgram(entry.second.Name);
  auto drop = [](const CompiledStage& stage) { glDeleteShader(stage.Shader); };
  for (auto& entry : fixedPixel_) drop(entry.second);
  for (auto& entry : fixedVertex_) {
    for (auto& variant : entry.second) drop(variant.second);
  }
  for (auto& entry : userPixel_) {
    for (auto& variant : entry.second) drop(variant.second);
  }
  for (auto& entry : userVertex_) {
    for (auto& variant : entry.second.Variants) drop(variant.second);
  }
}

// On failure the log is printed, the shader object deleted and the stage returned without a name.
// The callers store that stage too, and Link refuses to build a program from it. `compilations_`
// counts attempts, failed ones included.
CompiledStage ProgramCache::Compile(GLenum type, const std::string& source, const char* what) {
  ++compilations_;
  CompiledStage stage;
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    std::fprintf(stderr, "ERR: %s does not compile: %s\n", what, OneLine(log).c_str());
    glDeleteShader(shader);
    return stage;
  }
  stage.Shader = shader;
  return stage;
}

const CompiledStage& ProgramCache::FixedPixelStage(const FFPixelKey& key) {
  auto found = fixedPixel_.find(key);
  if (found != fixedPixel_.end()) return found->second;
  CompiledStage stage = Compile(GL_FRAGMENT_SHADER, GenerateFFPixelShader(key), "fixed-function pixel stage");
  SetInputs(stage, SlotVaryings(FFPixelInputs(key)));
  // Sampler i reads texture unit i, and only stages that use a texture are listed.
  for (int i = 0; i < kMaxTextureStages; ++i) {
    if (key.Stages[i].Texture) stage.Samplers.push_back({"d3d_Sampler" + std::to_string(i), i});
  }
  stage.Blocks.push_back({"d3d_Fixed", kFixedBlockBinding});
  return fixedPixel_.emplace(key, std::move(stage)).first->second;
}

const CompiledStage& ProgramCache::UserPixelStage(const PixelShader& shader, BYTE alphaFunc, bool flatColors) {
  std::map<int, CompiledStage>& variants = userPixel_[shader.Id()];
  // The low eight bits hold `alphaFunc` and bit 8 the flat flag: 5 with flat colours gives 0x105.
  // The two can't collide, since a BYTE stops at 0xFF.
  const int variant = alphaFunc | (flatColors ? 0x100 : 0);
  auto found = variants.find(variant);
  if (found != variants.end()) return found->second;
  const ShaderCode& code = shader.Code();
  CompiledStage stage =
      Compile(GL_FRAGMENT_SHADER, PixelStageSource(code.Glsl, alphaFunc, flatColors), "pixel shader");
  SetInputs(stage, CodeVaryings(code, code.Inputs));
  AddCodeBindings(code, stage);
  // With `alphaFunc` 0 the fixed block isn't listed for this stage.
  if (alphaFunc) stage.Blocks.push_back({"d3d_Fixed", kFixedBlockBinding});
  return variants.emplace(variant, std::move(stage)).first->second;
}

// `pixel` must already have its Signature. Keying by that text rather than by the shader lets
// pixel stages with the same inputs share one vertex stage.
const CompiledStage& ProgramCache::FixedVertexStage(const FFVertexKey& key, const CompiledStage& pixel) {
  std::map<std::string, CompiledStage>& variants = fixedVertex_[key];
  auto found = variants.find(pixel.Signature);
  if (found != variants.end()) return found->second;
  std::string source =
      LinkVertexSource(GenerateFFVertexShader(key), SlotVaryings(key.Outputs), pixel.Varyings,
                       VertexStageWrap{false, key.FlatColors != 0, false});
  CompiledStage stage = Compile(GL_VERTEX_SHADER, source, "fixed-function vertex stage");
  stage.Blocks.push_back({"d3d_Fixed", kFixedBlockBinding});
  stage.Blocks.push_back({"d3d_FixedVertex", kFixedVertexBlockBinding});
  return variants.emplace(pixel.Signature, std::move(stage)).first->second;
}

const CompiledStage& ProgramCache::UserVertexStage(const VertexShader& shader, const CompiledStage& pixel,
                                                   bool flatColors) {
  const ShaderCode& code = shader.Code();
  auto entry = userVertex_.try_emplace(shader.Id());
  UserVertexStages& stages = entry.first->second;
  // The outputs depend on the shader alone, so they are worked out only when try_emplace has just
  // made the entry.
  if (entry.second) stages.Outputs = CodeVaryings(code, code.Outputs);
  // The wrapped source differs only in what the wrapper adds, so every pixel stage the shader already feeds in
  // full shares one compile.
  std::vector<StageVarying> added = UnwrittenInputs(stages.Outputs, pixel.Varyings);
  // SaturatedColors is left out of the key because it comes with the shader, whose Id already
  // selects this set of variants.
  std::string variant = SignatureText(added) + (flatColors ? "flat" : "");
  auto found = stages.Variants.find(variant);
  if (found != stages.Variants.end()) return found->second;
  std::string source =
      LinkVertexSource(code.Glsl, stages.Outputs, added, VertexStageWrap{true, flatColors, code.SaturatedColors});
  CompiledStage stage = Compile(GL_VERTEX_SHADER, source, "vertex shader");
  stage.Blocks.push_back({"d3d_Fixed", kFixedBlockBinding});
  AddCodeBindings(code, stage);
  return stages.Variants.emplace(variant, std::move(stage)).first->second;
}

// Returns the program for a pair of stages, linking it on first use. The entry is stored before
// anything can fail, so a missing shader or failed link leaves one without a program, and later
// calls return it at once. Callers have to expect that.
LinkedProgram& ProgramCache::Link(const CompiledStage& vertex, const CompiledStage& pixel) {
  auto cacheKey = std::make_pair(vertex.Shader, pixel.Shader);
  auto found = programs_.find(cacheKey);
  if (found != programs_.end()) return found->second;
  LinkedProgram& linked = programs_[cacheKey];
  if (!vertex.Shader || !pixel.Shader) return linked;
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex.Shader);
  glAttachShader(program, pixel.Shader);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    std::fprintf(stderr, "ERR: vertex and pixel stage do not link: %s\n", OneLine(log).c_str());
    glDeleteProgram(program);
    return linked;
  }
  linked.Name = program;
  GLint attributes = 0;
  glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &attributes);
  for (GLint i = 0; i < attributes; ++i) {
    char name[128] = {};
    GLint size = 0;
    GLenum type = 0;
    glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof(name), nullptr, &size, &type, name);
    BYTE usage = 0, usageIndex = 0;
    GLint location = glGetAttribLocation(program, name);
    // The linker chose the locations, so they are read back here. Attributes that the program
    // doesn't use aren't active and get no entry in `Inputs`.
    if (location >= 0 && ParseAttributeName(name, usage, usageIndex)) {
      linked.Inputs.push_back({usage, usageIndex, static_cast<GLuint>(location)});
    }
  }
  // glUniform1i writes to the program in use, so the program is bound before the sampler units are
  // set. Binding through the cache keeps its record right; the program stays in use on return.
  gl_.UseProgram(program);
  for (const CompiledStage* stage : {&vertex, &pixel}) {
    for (const auto& block : stage->Blocks) {
      GLuint index = glGetUniformBlockIndex(program, block.first.c_str());
      // The linker may drop a block or sampler that the stage lists but never reads. The lookup
      // then gives GL_INVALID_INDEX or -1, and the entry is passed over. A block listed by both
      // stages is simply given the same binding twice.
      if (index != GL_INVALID_INDEX) glUniformBlockBinding(program, index, block.second);
    }
    for (const auto& sampler : stage->Samplers) {
      GLint location = glGetUniformLocation(program, sampler.first.c_str());
      if (location >= 0) glUniform1i(location, sampler.second);
    }
  }
  linked.TextureFactorLocation = glGetUniformLocation(program, "d3d_TextureFactor");
  return linked;
}

// Removes the variants compiled from one shader and the programs linked from them. Fixed-function
// vertex stages made to suit a forgotten pixel shader stay, being keyed by its input signature.
// References that UserPixelStage or UserVertexStage returned for this shader are dead afterwards.
void ProgramCache::Forget(uint64_t shaderId) {
  std::vector<GLuint> gone;
  auto pixel = userPixel_.find(shaderId);
  if (pixel != userPixel_.end()) {
    for (auto& variant : pixel->second) gone.push_back(variant.second.Shader);
    userPixel_.erase(pixel);
  }
  auto vertex = userVertex_.find(shaderId);
  if (vertex != userVertex_.end()) {
    for (auto& variant : vertex->second.Variants) gone.push_back(variant.second.Shader);
    userVertex_.erase(vertex);
  }
  for (GLuint shader : gone) {
    for (auto it = programs_.begin(); it != programs_.end();) {
      // Programs are keyed by GL shader names, which GL may reuse after deletion. An entry left
      // behind could be returned for an unrelated new shader.
      if (it->first.first == shader || it->first.second == shader) {
        // Clears the state cache's record first, so that a later program given the same name is
        // really bound.
        if (it->second.Name) gl_.ForgetProgram(it->second.Name);
        glDeleteProgram(it->second.Name);
        it = programs_.erase(it);
      } else {
        ++it;
      }
    }
    glDeleteShader(shader);
  }
}
