#pragma once
// Direct3D 9 HLSL to the GLSL 330 ShaderCode the device accepts: glslang's HLSL front end (Direct3D 9 mode) to
// SPIR-V, SPIRV-Cross to GLSL, then the Direct3D 9 conventions of platform/d3d9/shader_code.h: vertex inputs
// and varyings named by semantic (all vec4, as Direct3D 9 registers are), constants in a register-file block,
// samplers bound to sampler stages.
#include <map>
#include <string>
#include <vector>

#include "platform/d3d9/shader_code.h"

struct HlslTranslationRequest {
  std::string Source;  // HLSL text; lines are reported as they are in this text
  std::string Entry;   // entry function
  std::string Profile; // vs_1_1 .. vs_3_0, ps_1_1 .. ps_3_0 (also 2_a, 2_b, 2_x)
  bool PackRowMajor = false;                // D3DXSHADER_PACKMATRIX_ROWMAJOR
  std::map<std::string, int> Registers;     // explicit register(cN) of globals, by name
  std::vector<std::pair<std::string, int>> Samplers; // samplers in declaration order, explicit register(sN) or -1
};

// Where a global lives in the shader's float register file.
struct ShaderConstantRange {
  std::string Name;
  UINT Register = 0;
  UINT Count = 0;
};

struct ShaderSamplerBinding {
  std::string Name; // the HLSL sampler
  UINT Stage = 0;   // the device sampler it reads (D3DVERTEXTEXTURESAMPLER0 + n for vertex shaders)
};

struct HlslTranslation {
  ShaderCode Code;
  std::vector<ShaderConstantRange> Constants;
  std::vector<ShaderSamplerBinding> Samplers;
};

struct HlslDiagnostic {
  int Line = 0; // line in the request's Source, 0 when unknown
  std::string Message;
};

bool IsVertexProfile(const std::string& profile);
bool IsSupportedProfile(const std::string& profile);

// False with diagnostics when the source does not compile for the profile.
bool TranslateHlsl(const HlslTranslationRequest& request, HlslTranslation& result,
                   std::vector<HlslDiagnostic>& diagnostics);

// Identifies the translator and the libraries it uses: part of every cache key.
std::string HlslTranslatorVersion();
