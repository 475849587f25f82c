#pragma once
// The process's working directory, with the Windows calls' results: the length written, 0 on failure.
#include "platform/system/win_types.h"

DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer);
BOOL SetCurrentDirectoryA(const char* pathName);
