/*
 * Wraps getcwd and chdir; a buffer too small for the path and its terminator gives 0, and a new
 * directory goes through ResolveDataPath first.
 */
#include "platform/system/current_directory.h"

#include <unistd.h>

#include <cstring>

#include "platform/system/data_path.h"

DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer) {
  if (!buffer || bufferLength == 0) return 0;
  if (!getcwd(buffer, bufferLength)) return 0;
  return static_cast<DWORD>(std::strlen(buffer));
}

BOOL SetCurrentDirectoryA(const char* pathName) { return pathName && chdir(ResolveDataPath(pathName).c_str()) == 0 ? TRUE : FALSE; }
