#pragma once
// Each CAddEvent call against what the player makes of it: the kind, the count and types of its arguments,
// layer and blend numbers, the FX it names, and the names of groups, objects and variables.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/check/check_report.h"
#include "tools/check/script_recorder.h"

class CLayerManager;
struct TVar;

// What the timeline needs of an event once every call has been recorded.
struct TRecordedEvent {
  TSource Where;
  int32_t Kind = 0;
  double Start = 0;
  int32_t FX = -1;
  std::string Name; // kind 7: the filter file; kind 9: the filter variable
  int32_t ValueKind = -1;
  TScriptArg Value;
};

// Checks one CAddEvent call as it is made (kind 8 names are looked up then, as the player does). loadFailed: a
// layout did not load, so FX id -1 is the id CLoadFX gave for it, and that failure has been reported.
TRecordedEvent CheckEventCall(const TScriptCall& call, CLayerManager& layers, bool loadFailed, CCheckReport& report);

// A variable of class var.Class set with a value of valueKind (0 integer, 1 float, 2 boolean).
void CheckEventValue(const TVar& var, int32_t valueKind, const TScriptArg& value, const TSource& where,
                     CCheckReport& report);

// "kind 0 at 2 s (demo.lua:12)", for messages that name an event.
std::string DescribeEvent(const TRecordedEvent& e);
