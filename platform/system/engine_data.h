#pragma once
// Where the engine's own data (the built-in effect files) lives: the installed share folder beside the running
// program, else the data folder of the build tree it was built in, else the configured install folder.
#include <string>

// Absolute path without a trailing separator; the last candidate when none exists.
std::string EngineDataFolder();
