#pragma once
// Compiles the vertex and pixel stages of draws (generated fixed-function stages and the application's
// shaders) and links them in pairs, each once: stages are cached by their key, programs by their pair of stages.
// A stage that fails to compile or link is logged once and remembered as failed.
#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/d3d9/ff_pixel_program.h"
#include "platform/d3d9/ff_vertex_program.h"
#include "platform/d3d9/shader.h"
#include "platform/d3d9/stage_linking.h"

class GLStateCache;

struct ProgramInput {
  BYTE Usage;
  BYTE UsageIndex;
  GLuint Location;
};

struct LinkedProgram {
  GLuint Name = 0; // 0: the pair failed to link
  std::vector<ProgramInput> Inputs;
  // The pixel stage's d3d_TextureFactor uniform (-1: it reads none) and the D3DCOLOR it was last set to.
  GLint TextureFactorLocation = -1;
  DWORD TextureFactor = 0;
  bool TextureFactorSet = false;
};

// A compiled stage and what the device needs to know to link it.
struct CompiledStage {
  GLuint Shader = 0; // 0: failed to compile
  std::vector<StageVarying> Varyings;          // pixel stage: its inputs
  VaryingSignature Slots;                      // pixel stage: the fixed-function slots among its inputs
  std::string Signature;                       // pixel stage: its inputs as text, for cache keys
  std::vector<std::pair<std::string, int>> Samplers; // sampler uniform -> texture unit
  std::vector<std::pair<std::string, GLuint>> Blocks; // uniform block -> binding
};

// Uniform block bindings of the application shaders' register files.
enum ShaderBlockBinding : GLuint {
  kVertexFloatBinding = 1,
  kVertexIntBinding,
  kVertexBoolBinding,
  kPixelFloatBinding,
  kPixelIntBinding,
  kPixelBoolBinding,
  kBlockBindingCount
};

class ProgramCache {
 public:
  explicit ProgramCache(GLStateCache& gl) : gl_(gl) {}
  ~ProgramCache();
  ProgramCache(const ProgramCache&) = delete;
  ProgramCache& operator=(const ProgramCache&) = delete;

  const CompiledStage& FixedPixelStage(const FFPixelKey& key);
  // An application pixel shader, with the alpha test `alphaFunc` (D3DCMP_*, 0 for none) and flat colours
  // applied as asked.
  const CompiledStage& UserPixelStage(const PixelShader& shader, BYTE alphaFunc = 0, bool flatColors = false);
  // `key.Outputs` must be the pixel stage's slot inputs.
  const CompiledStage& FixedVertexStage(const FFVertexKey& key, const CompiledStage& pixel);
  const CompiledStage& UserVertexStage(const VertexShader& shader, const CompiledStage& pixel,
                                       bool flatColors = false);
  LinkedProgram& Link(const CompiledStage& vertex, const CompiledStage& pixel);

  // Stages compiled so far.
  uint64_t Compilations() const { return compilations_; }

  // An application shader is gone: its stages and the programs made with them are deleted.
  void Forget(uint64_t shaderId);

 private:
  // An application vertex shader's outputs and its stages, one per set of pixel inputs its wrapper adds.
  struct UserVertexStages {
    std::vector<StageVarying> Outputs;
    std::map<std::string, CompiledStage> Variants;
  };

  CompiledStage Compile(GLenum type, const std::string& source, const char* what);

  GLStateCache& gl_;
  std::unordered_map<FFPixelKey, CompiledStage, FFPixelKeyHash> fixedPixel_;
  std::unordered_map<FFVertexKey, std::map<std::string, CompiledStage>, FFVertexKeyHash> fixedVertex_;
  std::map<uint64_t, std::map<int, CompiledStage>> userPixel_; // by shader, then alpha test and flat shading
  std::map<uint64_t, UserVertexStages> userVertex_;
  std::map<std::pair<GLuint, GLuint>, LinkedProgram> programs_;
  uint64_t compilations_ = 0;
};
