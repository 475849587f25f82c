#pragma once
// Plug-in libraries. A name ending in ".dll" (any case) loads the ".so" beside it, so show data written for
// Windows names its plug-ins unchanged.
#include <string>

#include "platform/system/win_types.h"

HMODULE LoadLibraryA(const char* fileName);
void* GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);
// The reason of the last failed LoadLibraryA or GetProcAddress.
std::string DynamicLibraryError();
// "x.dll" -> "x.so"; other names unchanged.
std::string SharedLibraryName(const std::string& fileName);
