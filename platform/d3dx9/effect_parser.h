#pragma once
// Reads the declarations of a preprocessed effect (or plain HLSL) source into an EffectModel.
#include <string>

#include "platform/d3dx9/effect_model.h"
#include "platform/d3dx9/effect_preprocessor.h"

// Errors and warnings are appended to `messages` as "file(line): error: ..." / "file(line): warning: ..." lines.
// False on a syntax error: the effect does not load.
bool ParseEffect(const PreprocessedSource& source, EffectModel& model, std::string& messages);
