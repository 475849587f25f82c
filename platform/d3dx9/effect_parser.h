#pragma once
// Reads the declarations of a preprocessed effect (or plain HLSL) source into an EffectModel.
#include <string>

#include "platform/d3dx9/d3dx9shader.h"
#include "platform/d3dx9/effect_model.h"
#include "platform/d3dx9/effect_preprocessor.h"

// Errors and warnings are appended to `messages` as "file(line): error: ..." / "file(line): warning: ..." lines.
// False on a syntax error: the effect does not load.
bool ParseEffect(const PreprocessedSource& source, EffectModel& model, std::string& messages);

// Reads, preprocesses and parses a file as D3DX does before compiling: D3D_OK, D3DERR_NOTFOUND for a file
// that cannot be read, D3DXERR_INVALIDDATA for preprocessor or syntax errors (messages say which).
HRESULT ParseEffectFile(LPCSTR path, const D3DXMACRO* defines, PreprocessedSource& source, EffectModel& model,
                        std::string& messages);
