#pragma once
// What the probe plug-in saw, read back by the tests. Filter_GetVar(kProbeRecordVar) gives an instance's record;
// the exported ProbeCalls() counts every call into the library.
#include <cstdint>

#include "plugin-api/filter_plugin.h"

constexpr int32_t kProbeRecordVar = 99;

struct TProbeRecord {
  int32_t Version;
  void* Host;
  int32_t NumOptions;
  char OptionNames[4][32];
  char OptionValues[4][32];
  float Time;           // the sum of Filter_Run's dt
  int32_t Draws;
  TFilterDrawInfo Info; // the last draw record, copied during Filter_Draw
  DWORD SrcBlend, DestBlend; // the device's blend after the host callback, during the last Filter_Draw
};

// Every export's calls, counted across instances (Filter_Init included).
struct TProbeCalls {
  int32_t Init, Other;
};
