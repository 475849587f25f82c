#pragma once
// Mistakes in a script's text that Lua takes in silence: a single backslash in a string ("sub\glass.xml" is
// "subglass.xml" to Lua), and absolute Windows paths, which name nothing in the show's folder.
#include <string>

#include "tools/check/check_report.h"

// file: named from the show folder (the current directory).
void CheckScriptText(const std::string& file, CCheckReport& report);
