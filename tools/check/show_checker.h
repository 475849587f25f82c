#pragma once
// Loads the show of the current directory as the player does, on a headless device, without playing it: the
// script runs with recording host functions, every layout is loaded for real (its log lines become findings),
// and the events are checked against the effects and filters they act on.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/layer_manager.h"
#include "tools/check/check_report.h"
#include "tools/check/event_check.h"
#include "tools/check/script_recorder.h"

class CShowChecker {
 public:
  // scriptBudget: the seconds the script may run, as the player's --script-budget.
  CShowChecker(CCheckReport& report, double scriptBudget);
  ~CShowChecker();
  CShowChecker(const CShowChecker&) = delete;
  CShowChecker& operator=(const CShowChecker&) = delete;

  // False when there is no device to load the show on (the report then says why).
  bool Check();

 private:
  void OnCall(const TScriptCall& call);
  double LoadFX(const TScriptCall& call);
  void CheckTimeline();

  CCheckReport& Report;
  double ScriptBudget;
  std::string ShowRoot;
  CLayerManager Layers;
  bool RendererOpen = false;
  bool Declared = false; // CInit was called
  double StartTime = 0, EndTime = -1;
  size_t FXTableSize = 0;
  size_t LoadCalls = 0;
  bool LoadFailed = false; // a CLoadFX returned -1
  std::vector<TRecordedEvent> Events;
  std::set<int32_t> FilterFailed; // FX whose filter did not load (reported): it has the plain filter's variables
  std::vector<std::string> ScriptFiles;
  std::string Music;
  TSource MusicAt;
};
