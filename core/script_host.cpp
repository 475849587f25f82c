#include "core/script_host.h"

#include <lua.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/log.h"
#include "core/demo.h"
#include "core/event.h"
#include "core/layer_manager.h"
#include "core/layout.h"
#include "core/music.h"
#include "core/run_options.h"
#include "core/screen_messages.h"
#include "core/watchdog.h"
#include "core/window.h"
#include "platform/system/current_directory.h"
#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"
#include "render/renderer.h"

std::optional<int> ScriptExitStatus;

namespace {

// More effects than any show needs; a larger count is a slip of the script's author, not a request for
// gigabytes of FX table.
constexpr int32_t kMaxFXCount = 100000;

using Clock = std::chrono::steady_clock;

// The script's own running time while the show loads. Time spent inside the host functions (loading layouts,
// compiling shaders, decoding music) does not count, so a large show is never cut short; a script that loops
// for ever is.
struct TScriptClock {
  Clock::time_point Started;
  Clock::duration InHost{};
  Clock::time_point LastPump;
};
TScriptClock ScriptClock;

double ScriptSeconds(Clock::time_point now) {
  return std::chrono::duration<double>(now - ScriptClock.Started - ScriptClock.InHost).count();
}

// Counts the time of one host function call as loading time rather than script time.
class HostCall {
 public:
  HostCall() : Start(Clock::now()) { WatchdogScriptSeen(ScriptSeconds(Start), true); }
  ~HostCall() {
    const Clock::time_point now = Clock::now();
    ScriptClock.InHost += now - Start;
    WatchdogScriptSeen(ScriptSeconds(now), false);
  }

 private:
  Clock::time_point Start;
};

// Lua instructions between two looks at the clock and the quit request.
constexpr int kInstructionsPerCheck = 1000;

void WatchScript(lua_State* L, lua_Debug*);

// Stops the script with message. From here on the hook runs at every instruction, so that a script catching the
// error with pcall meets it again at its very next instruction outside the protected call.
[[noreturn]] void StopScript(lua_State* L, const char* message) {
  lua_sethook(L, WatchScript, LUA_MASKCOUNT, 1);
  luaL_error(L, "%s", message);
  __builtin_unreachable();
}

// The count hook: Escape (the window is pumped while the script runs), SIGTERM and SIGINT stop the script, and
// so does running longer than the budget.
void WatchScript(lua_State* L, lua_Debug*) {
  const Clock::time_point now = Clock::now();
  if (CWindow::Window && now - ScriptClock.LastPump > std::chrono::milliseconds(100)) {
    ScriptClock.LastPump = now;
    CWindow::PumpMessages();
  }
  if (QuitRequested) StopScript(L, "demo.lua stopped: the show was asked to quit");
  const double ran = ScriptSeconds(now);
  WatchdogScriptSeen(ran, false);
  if (g_Run.ScriptBudget > 0 && ran > g_Run.ScriptBudget) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "demo.lua stopped: still running after its time budget of %g s (vexa --script-budget)",
                  g_Run.ScriptBudget);
    StopScript(L, message);
  }
}

// os.exit ends the show as Escape does, so that the capture is finished and the summary written; the player
// then leaves with the status asked for.
int HostExit(lua_State* L) {
  ScriptExitStatus = luaL_optint(L, 1, EXIT_SUCCESS);
  QuitRequested = 1;
  StopScript(L, "demo.lua stopped: the script called os.exit");
}

// Host functions act on the show CInit declared; before it there is no FX table or progress bar.
bool Declared(const char* function) {
  if (g_Demo && g_Demo->Progress) return true;
  LogPrint("ERR: %s called before CInit, ignored\n", function);
  return false;
}

int HostInit(lua_State* L) {
  HostCall loading;
  if (!g_Demo) return 0;
  CDemo& demo = *g_Demo;
  demo.EndTime = ScriptNumber(L, 1);
  demo.StartTime = ScriptNumber(L, 2);
  int32_t fxCount = ScriptInt(L, 3);
  if (fxCount < 0 || fxCount > kMaxFXCount) {
    const int32_t kept = fxCount < 0 ? 0 : kMaxFXCount;
    LogPrint("WAR: CInit declares %d effects, taking %d\n", fxCount, kept);
    fxCount = kept;
  }
  demo.FXTable.assign(static_cast<size_t>(fxCount) * 4, nullptr);
  demo.Progress.reset(new TProgress{fxCount + 2, 0});
  demo.Layers->ShowInfo = ScriptBool(L, 4);
  return 0;
}

int HostLoadMusic(lua_State* L) {
  HostCall loading;
  if (!Declared("CLoadMusic")) return 0;
  const char* file = ScriptText(L, 1);
  if (!file) {
    LogPrint("ERR: CLoadMusic needs a file name, ignored\n");
    return 0;
  }
  CDemo& demo = *g_Demo;
  FreeMusic(demo.Music);
  demo.Music = 0;
  BeginLoadMusic(file); // the show takes it when the script has run
  AdvanceProgress(*demo.Progress);
  return 0;
}

// The FX id, or -1 when the layout did not load or the call was refused.
int32_t LoadFXFromScript(const char* name) {
  if (!Declared("CLoadFX")) return -1;
  if (!name) {
    LogPrint("ERR: CLoadFX needs a layout name, ignored\n");
    return -1;
  }
  CDemo& demo = *g_Demo;
  if (static_cast<size_t>(demo.Layers->NextId) >= demo.FXTable.size()) {
    LogPrint("ERR: CLoadFX %s: the FX table CInit declared is full, ignored\n", name);
    return -1;
  }
  const int32_t id = LoadLayout(*demo.Layers, name);
  if (id >= 0) demo.FXTable[static_cast<size_t>(id)] = demo.Layers->FindFX(id)->FX;
  AdvanceProgress(*demo.Progress);
  return id;
}

int HostLoadFX(lua_State* L) {
  HostCall loading;
  lua_pushnumber(L, LoadFXFromScript(ScriptText(L, 1)));
  return 1;
}

int HostAddEvent(lua_State* L) {
  HostCall loading;
  if (!Declared("CAddEvent")) return 0;
  CDemo& demo = *g_Demo;
  const int32_t fx = ScriptInt(L, 3);
  CFX* object = fx >= 0 && static_cast<size_t>(fx) < demo.FXTable.size() ? demo.FXTable[static_cast<size_t>(fx)]
                                                                         : nullptr;
  demo.Events.Add(CreateEvent(L, object));
  return 0;
}

} // namespace

float ScriptNumber(lua_State* L, int index) { return static_cast<float>(lua_tonumber(L, index)); }

int32_t ScriptInt(lua_State* L, int index) {
  const double v = lua_tonumber(L, index);
  if (v != v) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(v);
}

bool ScriptBool(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

const char* ScriptText(lua_State* L, int index) { return lua_tostring(L, index); }

void OpenShowLibraries(lua_State* L) {
  // The libraries of the original host, in its order; io brings os with it there, and loadlib is "package"
  // here. The debug library stays closed.
  const luaL_Reg libraries[] = {{LUA_IOLIBNAME, luaopen_io},       {LUA_OSLIBNAME, luaopen_os},
                                {"", luaopen_base},                {LUA_TABLIBNAME, luaopen_table},
                                {LUA_STRLIBNAME, luaopen_string},  {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_LOADLIBNAME, luaopen_package}};
  for (const luaL_Reg& library : libraries) {
    lua_pushcfunction(L, library.func);
    lua_pushstring(L, library.name);
    lua_call(L, 1, 0);
  }
}

bool CScriptHost::RunScript() {
  Close();
  State = luaL_newstate();
  if (!State) return false;
  Open = true;
  OpenShowLibraries(State);
  lua_register(State, "CInit", HostInit);
  lua_register(State, "CLoadMusic", HostLoadMusic);
  lua_register(State, "CLoadFX", HostLoadFX);
  lua_register(State, "CAddEvent", HostAddEvent);
  lua_getglobal(State, LUA_OSLIBNAME);
  lua_pushcfunction(State, HostExit);
  lua_setfield(State, -2, "exit");
  lua_pop(State, 1);

  char directory[4096];
  std::string path = GetCurrentDirectoryA(sizeof directory, directory) ? directory : ".";
  path = ResolveDataPath(path + "/demo.lua");
  ScriptClock = TScriptClock{Clock::now(), {}, Clock::now()};
  lua_sethook(State, WatchScript, LUA_MASKCOUNT, kInstructionsPerCheck);
  const std::string refusal = ReadRefusal(path, g_SourceLimitBytes);
  int status = LUA_ERRFILE;
  if (refusal.empty())
    status = luaL_loadfile(State, path.c_str());
  else
    lua_pushfstring(State, "demo.lua: %s", refusal.c_str());
  if (status == 0) {
    WatchdogScriptSeen(ScriptSeconds(Clock::now()), false);
    status = lua_pcall(State, 0, LUA_MULTRET, 0);
    WatchdogScriptEnded();
  }
  if (status != 0 && ScriptExitStatus) {
    LogPrint("The script called os.exit(%d)\n", *ScriptExitStatus);
    Close();
  } else if (status != 0) {
    LogPrint("ERR: Can't load LUA file\n");
    const char* message = lua_tostring(State, -1);
    if (message) LogPrint("%s\n", message);
    // On screen with its reason until the script runs again.
    g_ScreenMessages.Pin("demo.lua", std::string("ERR: Can't load LUA file\n") + (message ? message : "") + "\n");
    Close();
  } else {
    g_ScreenMessages.Unpin("demo.lua");
  }
  return Open;
}

void CScriptHost::Close() {
  if (!Open) return;
  lua_close(State);
  State = nullptr;
  Open = false;
}

void AdvanceProgress(TProgress& progress) {
  progress.Current = progress.Current + 1 < progress.Max ? progress.Current + 1 : progress.Max;
  CRenderer& r = g_Renderer;
  r.BeginFrame();
  r.BeginScene();
  r.Clear(true, true, 0xFF000000, 1.0f);
  const float x0 = static_cast<float>(r.TargetWidth - 126), y0 = static_cast<float>(r.TargetHeight - 12);
  const float x1 = static_cast<float>(r.TargetWidth - 6), y1 = static_cast<float>(r.TargetHeight - 6);
  const int32_t fill = progress.Max > 0 ? static_cast<int32_t>(x1 - x0 - 4) * progress.Current / progress.Max : 0;
  const float frame0[2] = {x0, y0}, frame1[2] = {x1, y1};
  const float gap0[2] = {x0 + 1, y0 + 1}, gap1[2] = {x1 - 1, y1 - 1};
  const float bar0[2] = {x0 + 2, y0 + 2}, bar1[2] = {x0 + 2 + static_cast<float>(fill), y1 - 2};
  r.DrawColorQuad(frame0, frame1, 0xFFFFA800, 0);
  r.DrawColorQuad(gap0, gap1, 0xFF000000, 0);
  r.DrawColorQuad(bar0, bar1, 0xFFFFA800, 0);
  r.EndScene();
  r.Present();
  CWindow::PumpMessages();
}
