#pragma once
// Compiling one shader function of an effect or HLSL file: `compile ps_2_0 PS(Gain, Src)` binds the arguments
// to the function's uniform parameters, as Direct3D does, by compiling a copy of the function that declares
// them as locals initialised from the arguments (literals fold; effect parameters stay shader constants that
// the effect feeds; samplers are put in place of the parameter).
#include <string>
#include <vector>

#include "platform/d3dx9/effect_model.h"
#include "platform/d3dx9/effect_preprocessor.h"
#include "platform/d3dx9/hlsl_translator.h"

struct ShaderEntry {
  std::string Profile;
  std::string Entry;
  std::vector<std::string> Arguments; // compile arguments as HLSL text, in order
  int Line = 0;                               // where the compile statement is, for messages
};

// Translates (through the disk cache). Messages are "file(line): error: ..." lines, appended.
bool CompileShaderEntry(const EffectModel& model, const PreprocessedSource& source, const ShaderEntry& entry,
                        bool packRowMajor, HlslTranslation& result, std::string& messages);
