#include "tools/check/script_recorder.h"

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/script_host.h"

namespace {

using Clock = std::chrono::steady_clock;

CScriptRecorder* Recorder = nullptr;
Clock::time_point Deadline;
double Budget = 0;

constexpr int kInstructionsPerCheck = 1000;

// "@demo.lua" names a file; anything else is a chunk of text.
std::string ChunkFile(const char* source) {
  if (source && source[0] == '@') {
    std::string file = source + 1;
    if (file.rfind("./", 0) == 0) file.erase(0, 2);
    return file;
  }
  return "demo.lua";
}

// A script that loops for ever is stopped as the player stops it, at the line it had reached.
void WatchBudget(lua_State* L, lua_Debug* ar) {
  if (Clock::now() <= Deadline) return;
  lua_getinfo(L, "Sl", ar);
  char message[300]; // Lua's own formatting knows no %g
  std::snprintf(message, sizeof message, "%s:%d: demo.lua stopped: still running after its time budget of %g s",
                ChunkFile(ar->source).c_str(), ar->currentline, Budget);
  luaL_error(L, "%s", message);
}

TScriptCall Record(lua_State* L, const char* function) {
  TScriptCall call;
  call.Function = function;
  lua_Debug ar;
  if (lua_getstack(L, 1, &ar) && lua_getinfo(L, "Sl", &ar)) {
    call.Where.File = ChunkFile(ar.source);
    call.Where.Line = ar.currentline > 0 ? ar.currentline : 0;
  }
  const int count = lua_gettop(L);
  for (int i = 1; i <= count; ++i) {
    TScriptArg arg;
    arg.Type = luaL_typename(L, i);
    if (lua_type(L, i) == LUA_TNUMBER) arg.Number = lua_tonumber(L, i);
    if (lua_type(L, i) == LUA_TSTRING) arg.Text = lua_tostring(L, i);
    if (lua_type(L, i) == LUA_TBOOLEAN) arg.Number = lua_toboolean(L, i);
    call.Args.push_back(arg);
  }
  return call;
}

// As in the player, time spent loading (layouts, shaders, pictures) is not the script's: the deadline moves on by
// the time a host function takes.
class TLoadTime {
 public:
  TLoadTime() : Start(Clock::now()) {}
  ~TLoadTime() { Deadline += Clock::now() - Start; }

 private:
  Clock::time_point Start;
};

int HostCall(lua_State* L, const char* function) {
  TLoadTime loading;
  const TScriptCall call = Record(L, function);
  if (Recorder->OnCall) Recorder->OnCall(call);
  return 0;
}

int HostInit(lua_State* L) { return HostCall(L, "CInit"); }
int HostLoadMusic(lua_State* L) { return HostCall(L, "CLoadMusic"); }
int HostAddEvent(lua_State* L) { return HostCall(L, "CAddEvent"); }

int HostLoadFX(lua_State* L) {
  TLoadTime loading;
  const TScriptCall call = Record(L, "CLoadFX");
  if (Recorder->OnCall) Recorder->OnCall(call);
  lua_pushnumber(L, Recorder->OnLoadFX ? Recorder->OnLoadFX(call) : -1);
  return 1;
}

// The player's process ends where the script calls os.exit; the checker's goes on to report what it found.
int RefuseExit(lua_State* L) { return luaL_error(L, "os.exit ends the show here"); }

// Lua's messages start "demo.lua:55: " when they come from a script line.
TSource MessageSource(const std::string& message) {
  const std::string::size_type colon = message.find(':');
  if (colon == std::string::npos) return {};
  char* end = nullptr;
  const long line = std::strtol(message.c_str() + colon + 1, &end, 10);
  if (end == message.c_str() + colon + 1 || *end != ':') return {};
  return {message.substr(0, colon), static_cast<int>(line)};
}

} // namespace

bool CScriptRecorder::Run(const std::string& script, double budgetSeconds) {
  lua_State* L = luaL_newstate();
  if (!L) {
    Failure = "no memory for a Lua state";
    return false;
  }
  OpenShowLibraries(L);
  lua_getglobal(L, "os");
  lua_pushcfunction(L, RefuseExit);
  lua_setfield(L, -2, "exit");
  lua_pop(L, 1);
  lua_register(L, "CInit", HostInit);
  lua_register(L, "CLoadMusic", HostLoadMusic);
  lua_register(L, "CLoadFX", HostLoadFX);
  lua_register(L, "CAddEvent", HostAddEvent);
  Recorder = this;
  Budget = budgetSeconds;
  Deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(budgetSeconds));
  lua_sethook(L, WatchBudget, LUA_MASKCOUNT, kInstructionsPerCheck);
  int status = luaL_loadfile(L, script.c_str());
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status != 0) {
    const char* message = lua_tostring(L, -1);
    Failure = message ? message : "the script failed";
    FailureAt = MessageSource(Failure);
  }
  lua_close(L);
  Recorder = nullptr;
  return status == 0;
}
