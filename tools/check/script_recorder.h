#pragma once
// Runs a show's "demo.lua" as the player does (the same libraries, the same four host functions) but with
// host functions that only record what they are given and where they were called from. CLoadFX still needs
// its FX id, so the recorder asks for it.
#include <functional>
#include <string>
#include <vector>

#include "tools/check/check_report.h"

// One argument as the script passed it: its Lua type name, and its number or text where it has one.
struct TScriptArg {
  std::string Type; // "number", "string", "boolean", "nil", "table", ...
  double Number = 0;
  std::string Text;
};

struct TScriptCall {
  std::string Function;
  TSource Where; // the script line of the call
  std::vector<TScriptArg> Args;
};

class CScriptRecorder {
 public:
  // Called for every host function call as it is made; the result of OnLoadFX is CLoadFX's return value.
  std::function<void(const TScriptCall&)> OnCall;
  std::function<double(const TScriptCall&)> OnLoadFX;

  // Runs the script file (named from the show folder, the current directory). False when it does not load or
  // stops with an error: Failure then holds Lua's message and FailureAt the line it names, where it names one.
  bool Run(const std::string& script, double budgetSeconds);

  std::string Failure;
  TSource FailureAt;
};
