#pragma once
// The Direct3D 9 compiler's words where glslang's HLSL front end reads later HLSL: names that are keywords only
// in shader model 4 and after (`line`, `point`, `linear`, `cbuffer` ...) are ordinary identifiers, and `half`
// is float precision on every Direct3D 9 target (types and literals such as 0.5h), float1 is a scalar. Both hold in every part of
// the source: globals, locals, parameters, functions, included files. A parameter's `in` is its default and
// changes nothing, also on system values (VPOS, VFACE).
#include <string>

// The source as glslang must read it: later keywords renamed with kRenamedKeywordPrefix, half as float. Lines
// stay where they are.
std::string RewriteHlslVocabulary(const std::string& source);

// A name of the source as the rewritten source has it, and back.
std::string GlslangHlslName(const std::string& name);
std::string OriginalHlslName(const std::string& name);
