#pragma once
// Translated shaders kept on disk under the user's cache folder ($XDG_CACHE_HOME/vexa/shaders, else
// ~/.cache/vexa/shaders), keyed by a hash of the source, entry point, profile, register bindings and the
// translator's library versions, so that a show's second start does not translate again. An entry that cannot
// be read back whole is ignored and written anew.
#include <string>
#include <vector>

#include "platform/d3dx9/hlsl_translator.h"
#include "platform/d3dx9/translation_worker.h"

// Translates each job through the cache; the jobs it does not hold are translated by worker processes, several
// at once (translation_worker.h). Failed translations are not cached.
void TranslateHlslJobs(std::vector<TranslationJob>& jobs);

// One request through TranslateHlslJobs.
bool TranslateHlslCached(const HlslTranslationRequest& request, HlslTranslation& result,
                         std::vector<HlslDiagnostic>& diagnostics);

// The folder entries go to; empty when no cache folder can be named (no HOME).
std::string TranslationCacheDirectory();

// The file of a request's entry (exposed for tests that damage entries).
std::string TranslationCachePath(const HlslTranslationRequest& request);
