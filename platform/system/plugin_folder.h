#pragma once
// Where the engine's own plug-ins (tegula and any a user installs beside it) live: the installed plug-in folder
// beside the running program, else the plug-in folder of the build tree it was built in, else the configured
// install folder.
#include <string>

// Absolute path without a trailing separator; the last candidate when none exists.
std::string EnginePluginFolder();
