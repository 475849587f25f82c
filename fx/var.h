#pragma once
// Finding a variable by name in a descriptor list.
#include <cstdint>

#include "plugin-api/var.h"

// Position of the first variable named name (ignoring case) in a list ended by VAR_END; -1 when there is none
// (or no list).
int32_t FindVar(const TVar* vars, const char* name);
