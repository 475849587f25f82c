#pragma once
// Shader translation in worker processes. glslang, the SPIR-V optimiser and SPIRV-Cross run on whatever HLSL an
// effect file holds; a crash or a hang in them must cost that shader, not the show. Translations go to a pool of
// worker processes, the program vexa-translator (one per core of the process's CPU affinity, started when first needed and kept for the next
// translations), several at once. A worker that dies on a signal, answers nonsense or runs past the time limit
// becomes an error diagnostic of that shader, and a fresh worker takes its place.
//
// The program is looked for beside the running executable, then where the build put it.
//
// Test hooks, read from the environment at each call: VEXA_TRANSLATOR_FAULT=crash:ENTRY or hang:ENTRY makes the
// worker that translates entry point ENTRY crash (SIGSEGV) or hang; VEXA_TRANSLATOR_TIMEOUT=SECONDS sets the
// time limit (default 60).
#include <vector>

#include "platform/d3dx9/hlsl_translator.h"

struct TranslationJob {
  HlslTranslationRequest Request;
  HlslTranslation Result;
  std::vector<HlslDiagnostic> Diagnostics;
  bool Ok = false;
};

void TranslateInWorkers(const std::vector<TranslationJob*>& jobs);
