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

struct ShaderEntryResult {
  bool Ok = false;
  HlslTranslation Translation;
  std::string Messages; // "file(line): error: ..." lines
};

// The entries of one effect or HLSL file, with a result for each once translated.
struct ShaderEntryBatch {
  const EffectModel* Model = nullptr;
  const PreprocessedSource* Source = nullptr;
  std::vector<ShaderEntry> Entries;
  bool PackRowMajor = false;
  std::vector<ShaderEntryResult> Results;
};

// Translates the entries of several files at once (through the disk cache, in parallel worker processes).
void CompileShaderEntryBatches(std::vector<ShaderEntryBatch>& batches);

// The entries of one file at once, one result each.
std::vector<ShaderEntryResult> CompileShaderEntries(const EffectModel& model, const PreprocessedSource& source,
                                                    const std::vector<ShaderEntry>& entries, bool packRowMajor);

// One entry. Messages are appended.
bool CompileShaderEntry(const EffectModel& model, const PreprocessedSource& source, const ShaderEntry& entry,
                        bool packRowMajor, HlslTranslation& result, std::string& messages);
