#pragma once
// A translation as DWORDs (shader code, constant ranges, sampler bindings): the payload of cache entries and of
// the messages translator processes send back.
#include <vector>

#include "platform/d3d9/word_stream.h"
#include "platform/d3dx9/hlsl_translator.h"

void PutTranslation(std::vector<DWORD>& out, const HlslTranslation& translation);

// False (the reader failed) when the words are not a whole translation.
bool GetTranslation(WordReader& reader, HlslTranslation& translation);
