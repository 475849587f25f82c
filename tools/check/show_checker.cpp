/*
 * Runs the show's script on a headless device and turns what it does into report entries. Check
 * opens the device first, because LoadFX loads real layouts while the script is still running;
 * OnCall meanwhile keeps the show's times, the music and the events. What needs the finished
 * script waits until it has ended: the text of the script files, the music and the timeline.
 * CheckTimeline goes through the recorded events by start time and changes the filters of the
 * loaded FX as it goes, so it comes last.
 */
#include "tools/check/show_checker.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "base/log.h"
#include "core/layout.h"
#include "core/run_options.h"
#include "fx/var.h"
#include "postfx/filter.h"
#include "platform/system/data_path.h"
#include "render/renderer.h"
#include "tools/check/layout_check.h"
#include "tools/check/load_log.h"
#include "tools/check/music_check.h"
#include "tools/check/script_text_check.h"
#include "tools/check/var_check.h"

namespace fs = std::filesystem;

namespace {

// The FX table holds four entries per declared FX.
constexpr size_t kEntriesPerFX = 4;
// Events a message about a blocked timeline names before it counts the rest.
constexpr size_t kEventsNamed = 5;
// The loader's line for a filter that did not load.
const char* const kFilterFailure = "Can't load FilterClass";

// n counts from 1, as the messages number arguments: Quoted(call, 1) reads Args[0]. An argument
// the script left out gives an empty text without quotes; n must be at least 1.
std::string Quoted(const TScriptCall& call, int n) {
  return n <= static_cast<int>(call.Args.size()) ? "\"" + call.Args[static_cast<size_t>(n - 1)].Text + "\"" : "";
}

} // namespace

CShowChecker::CShowChecker(CCheckReport& report, double scriptBudget) : Report(report), ScriptBudget(scriptBudget) {
  // With an error code, current_path does not throw: on failure ShowRoot is simply empty.
  std::error_code error;
  ShowRoot = fs::current_path(error).string();
  Layers.LayerCount = 10;
  Layers.Layers.assign(10, TLayer());
}

// The layers go before the renderer they were loaded on; left to the member's own destructor, they
// would outlive it, since members are destroyed after this body. RendererOpen keeps a renderer
// that never opened from being shut down.
CShowChecker::~CShowChecker() {
  Layers.Shutdown();
  if (RendererOpen) g_Renderer.Shutdown();
  LogClose();
}

// Only a missing device gives false. A missing demo.lua or a script that fails is a finding in the
// report, and the result is still true.
bool CShowChecker::Check() {
  // The log goes nowhere: its lines reach the checker through its listener.
  LogOpen(LOG_FILE, nullptr);
  g_Run.Headless = true;
  TDisplaySettings settings;
  settings.Width = 640;
  settings.Height = 480;
  {
    CLoadLog log(Report, ShowRoot, {"demo.lua", 1}, "opening the graphics device");
    RendererOpen = g_Renderer.Init(&settings, nullptr);
  }
  if (!RendererOpen) return false;

  CScriptRecorder recorder;
  recorder.OnCall = [this](const TScriptCall& call) { OnCall(call); };
  recorder.OnLoadFX = [this](const TScriptCall& call) { return LoadFX(call); };
  const std::string script = ResolveDataPath("demo.lua");
  std::error_code error;
  if (!fs::is_regular_file(script, error)) {
    Report.Error({"demo.lua", 1}, "no demo.lua in " + ShowRoot + ": this folder is not a show");
    return true;
  }
  // A script that stops early does not end the check: the calls recorded up to that point are
  // still examined below.
  if (!recorder.Run(script, ScriptBudget)) {
    const TSource at = recorder.FailureAt.File.empty() ? TSource{"demo.lua", 1} : recorder.FailureAt;
    Report.Error(at, "the script stops here: " + recorder.Failure + "; nothing after it runs");
  }
  // OnCall lists the files that calls came from. A script that failed before its first call is not
  // among them, so it is added here to have its text checked too.
  if (std::find(ScriptFiles.begin(), ScriptFiles.end(), script) == ScriptFiles.end()) ScriptFiles.push_back(script);
  for (const std::string& file : ScriptFiles) CheckScriptText(file, Report);
  if (!Declared) Report.Error({script, 1}, "the script never calls CInit: the show has no length and loads nothing");
  if (!Music.empty()) CheckMusic(Music, Declared ? EndTime : -1, MusicAt, Report);
  CheckTimeline();
  return true;
}

void CShowChecker::OnCall(const TScriptCall& call) {
  if (!call.Where.File.empty() &&
      std::find(ScriptFiles.begin(), ScriptFiles.end(), call.Where.File) == ScriptFiles.end())
    ScriptFiles.push_back(call.Where.File);
  const bool init = call.Function == "CInit";
  if (!init && !Declared) {
    Report.Error(call.Where, call.Function + " before CInit: the player ignores it");
    return;
  }
  if (init) {
    Declared = true;
    const size_t given = call.Args.size();
    // Arguments left out are not reported here but read as 0: CInit(60) starts at 0 and declares
    // an empty FX table, so the first CLoadFX is refused.
    for (size_t n = 0; n < std::min<size_t>(given, 3); ++n)
      if (call.Args[n].Type != "number")
        Report.Error(call.Where, "CInit's argument " + std::to_string(n + 1) + " is " + call.Args[n].Type +
                                     ", not a number");
    EndTime = given > 0 ? call.Args[0].Number : 0;
    StartTime = given > 1 ? call.Args[1].Number : 0;
    const double count = given > 2 ? call.Args[2].Number : 0;
    // The test for a positive count comes before the cast, as a negative double must not be
    // converted to size_t. A fraction is dropped: 2.7 gives 2 * 4 = 8 entries.
    FXTableSize = count > 0 ? static_cast<size_t>(count) * kEntriesPerFX : 0;
    if (EndTime <= StartTime)
      Report.Error(call.Where, "the show ends at " + Number(EndTime) + " s, not after its start at " +
                                   Number(StartTime) + " s");
  } else if (call.Function == "CLoadMusic") {
    if (call.Args.empty() || call.Args[0].Type != "string") {
      Report.Error(call.Where, "CLoadMusic needs the music's file name");
      return;
    }
    Music = call.Args[0].Text;
    MusicAt = call.Where;
  } else if (call.Function == "CAddEvent") {
    Events.push_back(CheckEventCall(call, Layers, LoadFailed, Report));
  }
}

double CShowChecker::LoadFX(const TScriptCall& call) {
  // Silent, because OnCall reports a call made before CInit.
  if (!Declared) return -1;
  if (call.Args.empty() || call.Args[0].Type != "string") {
    Report.Error(call.Where, "CLoadFX needs a layout name");
    return -1;
  }
  // Calls are counted before the file is looked for, so a layout that is not found uses up an
  // entry as well. With 8 entries the ninth call is refused.
  if (++LoadCalls > FXTableSize) {
    Report.Error(call.Where, "CLoadFX " + Quoted(call, 1) + ": the FX table CInit declared is full (" +
                                 std::to_string(FXTableSize / kEntriesPerFX) + " effects)");
    return -1;
  }
  const std::string name = call.Args[0].Text;
  const std::string file = "Layouts\\" + name;
  const std::string resolved = ResolveDataPath(file);
  std::error_code error;
  if (!fs::is_regular_file(resolved, error)) {
    Report.Error(call.Where, "layout \"" + name + "\" not found (looked for " + DataPathLookedFor(file) + ")");
    LoadFailed = true;
    return -1;
  }
  const std::string layout = ShowRelative(ShowRoot, ".", resolved);
  int32_t id = -1;
  bool filterFailed = false;
  {
    // The log must exist before LoadLayout to take in its lines, and is asked about the filter
    // before the block ends it.
    CLoadLog log(Report, ShowRoot, call.Where, "layout " + name, layout);
    id = LoadLayout(Layers, name.c_str());
    filterFailed = log.Logged(kFilterFailure);
  }
  LoadFailed = LoadFailed || id < 0;
  // A filter that did not load has been reported; its variables are the plain filter's, not the ones meant.
  if (filterFailed) FilterFailed.insert(id);
  if (id >= 0) CheckLayoutValues(layout, Layers, id, !filterFailed, Report);
  return id;
}

void CShowChecker::CheckTimeline() {
  // The player's order: by start, equal starts in creation order.
  std::vector<const TRecordedEvent*> timeline;
  // The pointers stay valid because Events no longer grows once the script has ended.
  for (const TRecordedEvent& e : Events) timeline.push_back(&e);
  std::stable_sort(timeline.begin(), timeline.end(),
                   [](const TRecordedEvent* a, const TRecordedEvent* b) { return a->Start < b->Start; });
  bool blocked = false;
  for (size_t i = 0; i < timeline.size(); ++i) {
    const TRecordedEvent& e = *timeline[i];
    // Sorting puts negative starts first, so the earliest one is reported, once, for the whole
    // queue. With 8 events behind it, 5 are described and the text ends in "and 3 more".
    if (e.Start < 0 && !blocked) {
      blocked = true;
      std::string held;
      const size_t behind = timeline.size() - i - 1;
      for (size_t k = i + 1; k < timeline.size() && k <= i + kEventsNamed; ++k)
        held += (k > i + 1 ? ", " : "") + DescribeEvent(*timeline[k]);
      if (behind > kEventsNamed) held += " and " + std::to_string(behind - kEventsNamed) + " more";
      Report.Error(e.Where, "event kind " + std::to_string(e.Kind) + " starts at " + Number(e.Start) +
                                " s: it never fires and holds back every event after it" +
                                (behind ? " (" + std::to_string(behind) + ": " + held + ")" : std::string()));
    }
    // The end itself is already too late: in a show of 60 s an event at 60 is warned about, one at
    // 59.9 is not.
    if (Declared && e.Start >= EndTime)
      Report.Warning(e.Where, "event kind " + std::to_string(e.Kind) + " starts at " + Number(e.Start) +
                                  " s, when the show has ended (" + Number(EndTime) + " s): it never fires");
    // Filters change as the events go by; a filter variable is looked up in the filter the FX then has.
    if (e.Kind == 7 && Layers.FindFX(e.FX)) {
      if (!FilterFileExists(e.Name)) {
        Report.Error(e.Where, "filter file \"" + e.Name + "\" not found (looked for " +
                                  DataPathLookedFor("filters/" + e.Name) +
                                  "); the FX is drawn through the plain filter");
      } else {
        CLoadLog log(Report, ShowRoot, e.Where, "filter " + e.Name,
                     ShowRelative(ShowRoot, ".", ResolveDataPath("filters/" + e.Name)));
        Layers.SetFXFilter(e.FX, e.Name.c_str());
        if (log.Logged(kFilterFailure))
          FilterFailed.insert(e.FX);
        else
          FilterFailed.erase(e.FX);
      }
    }
    if (e.Kind == 9 && e.ValueKind >= 0 && Layers.FindFX(e.FX) && !FilterFailed.count(e.FX)) {
      // These are the variables at this point of the timeline: after a filter change at 5 s, an
      // event at 10 s is checked against the new filter, one at 3 s against the earlier one.
      const TVar* vars = Layers.GetFilterVars(e.FX);
      const int32_t var = FindVar(vars, e.Name.c_str());
      if (var < 0)
        Report.Error(e.Where, "the FX's filter " + Layers.FindFX(e.FX)->Filter->Name + " has no variable \"" + e.Name +
                                  "\" at " + Number(e.Start) + " s (its variables: " + VarNames(vars) + ")");
      else
        CheckEventValue(vars[var], e.ValueKind, e.Value, e.Where, Report);
    }
  }
}
