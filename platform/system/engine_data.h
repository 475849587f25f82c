#pragma once
// Where the engine's own files live: its data (the built-in effect files) and its plug-ins (tegula and any a
// user installs beside it). Each is the installed folder beside the running program, else the folder of the
// build tree it was built in, else the configured install folder.
#include <string>

// Absolute paths without a trailing separator; the last candidate when none exists.
std::string EngineDataFolder();
std::string EnginePluginFolder();
