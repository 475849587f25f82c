#pragma once
// The script host: runs the show's "demo.lua" once at start-up with the four host functions CInit,
// CLoadMusic, CLoadFX and CAddEvent, drawing a progress bar as the loads go by.
#include <cstdint>
#include <optional>

struct lua_State;

// Loading progress: Max is the declared FX count + 2.
struct TProgress {
  int32_t Max = 0;
  int32_t Current = 0;
};

class CScriptHost {
 public:
  ~CScriptHost() { Close(); }

  // Runs "demo.lua" of the working directory in a fresh state. A script that fails is logged and its state
  // closed; what it did before the failure stays in effect.
  bool RunScript();
  void Close();

  bool Open = false;
  lua_State* State = nullptr;
};

// The Lua libraries a show script has, opened in the state.
void OpenShowLibraries(lua_State* L);

// The status the script asked the player to exit with (os.exit); empty when it did not.
extern std::optional<int> ScriptExitStatus;

// One step of the progress bar, drawn and presented at once; window messages are handled after it.
void AdvanceProgress(TProgress& progress);

// Script arguments by position, as the host functions read them: a missing or non-numeric number reads 0, a
// missing boolean false, integers are truncated toward zero; text is null unless a string (or number) is given.
float ScriptNumber(lua_State* L, int index);
int32_t ScriptInt(lua_State* L, int index);
bool ScriptBool(lua_State* L, int index);
const char* ScriptText(lua_State* L, int index);
