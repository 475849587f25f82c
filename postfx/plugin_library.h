#pragma once
// Plug-in libraries named by show data. A filter definition names its library the Windows way ("mosaic.dll");
// the file of that name with this platform's suffix ("mosaic.so") is loaded from the show's "filters" folder
// (the current directory while filters load), and otherwise from the engine's own plug-in folder. Never from
// the system's library search path.
#include <string>

#include "platform/system/win_types.h"

// The path of the library name stands for, or empty. A name that is not a bare file name is refused with a log
// line naming who asked. When only the Windows library of that name is there, searched says which file was
// looked for, and where.
std::string FindPluginLibrary(const char* who, const char* name, std::string* searched = nullptr);

// The loaded library, or null. A name that is not a bare file name (a separator, "..", a drive or an absolute
// path) is refused with a log line naming who asked; a file that exists but does not load logs the loader's
// reason as a trace line. A missing file logs nothing: the caller reports it in its own words.
HMODULE LoadPluginLibrary(const char* who, const char* name);
