#pragma once
// Writes to a parameter inside shader code (`if (!Enable) LightDir = float3(0, 0, 0);`). The Direct3D 9 compiler
// accepts them in its backwards-compatibility mode, which the programs these effects come from switch on: the
// write goes to a copy private to the shader invocation, initialised from the parameter. glslang refuses to
// write a uniform, so each parameter the code writes gets such a copy (`static T dx9_private_NAME = NAME;`),
// and the function bodies use the copy. Parameters only read stay as they are.
#include <string>

#include "platform/d3dx9/effect_model.h"

// The shader source with a private copy of every parameter its function bodies write; lines stay in place.
std::string WithPrivateGlobalCopies(const std::string& source, const EffectModel& model);
