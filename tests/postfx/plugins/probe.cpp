// A filter plug-in that records what the host gives it (see probe_record.h) and draws nothing. Built against the
// public plug-in header only; PROBE_INIT_RESULT makes Filter_Init fail with that result.
#include <cstdlib>
#include <cstring>

#include "plugin-api/filter_plugin.h"
#include "probe_record.h"

namespace {

// The slider's place in the list, 0, is the index that Filter_SetVar and Filter_GetVar test for;
// VAR_END marks the end of the list.
const TVar kVars[] = {
    {VAR_SLIDER, 0, "Level", 0, {}, 0, {}},
    {VAR_END, 0, "", 0, {}, 0, {}},
};

struct TProbe {
  TProbeRecord Record;
  float Level;
  IDirect3DDevice9* Device;
  TFilterHostCallback Callback;
};

// Belongs to the library rather than to an instance, so the counts can still be read after
// Filter_End has freed every probe.
TProbeCalls Calls;

void Copy(char* out, const char* text) {
  // strncpy adds no terminator when the text has 31 characters or more, hence the explicit zero in
  // the last byte. A null pointer is recorded as "(null)", which a test can tell from an empty
  // string.
  strncpy(out, text ? text : "(null)", 31);
  out[31] = 0;
}

} // namespace

extern "C" FILTER_EXPORT const TProbeCalls* ProbeCalls() { return &Calls; }

int32_t Filter_Init(int32_t version, void* host, TFilterHostCallback callback, IDirect3DDevice9* device,
                    int32_t numOptions, const char* const* optionNames, const char* const* optionValues,
                    void** instance) {
  ++Calls.Init;
#ifdef PROBE_INIT_RESULT
  // Only a call with FILTER_PLUGIN_VERSION fails; a call with another version still gets an
  // instance. Both have been counted in Init by now.
  if (version == FILTER_PLUGIN_VERSION) return PROBE_INIT_RESULT;
#endif
  // Zeroed memory makes Level, Time and Draws start at 0 and leaves unused option slots as empty
  // strings.
  TProbe* probe = static_cast<TProbe*>(calloc(1, sizeof(TProbe)));
  probe->Record.Version = version;
  probe->Record.Host = host;
  // Keeps the host's full count, though only four options fit: with six options this holds 6 and
  // the arrays hold options 0 to 3.
  probe->Record.NumOptions = numOptions;
  for (int32_t i = 0; i < numOptions && i < 4; ++i) {
    Copy(probe->Record.OptionNames[i], optionNames[i]);
    Copy(probe->Record.OptionValues[i], optionValues[i]);
  }
  probe->Device = device;
  probe->Callback = callback;
  *instance = probe;
  return 0;
}

void Filter_End(void* instance) {
  ++Calls.Other;
  free(instance);
}

void Filter_Run(void* instance, float dt) {
  ++Calls.Other;
  static_cast<TProbe*>(instance)->Record.Time += dt;
}

void Filter_Draw(void* instance, const TFilterDrawInfo* info) {
  ++Calls.Other;
  TProbe* probe = static_cast<TProbe*>(instance);
  ++probe->Record.Draws;
  probe->Record.Info = *info;
  // Has to run before the two reads below, which record the blend states the callback leaves on
  // the device.
  probe->Callback(probe->Record.Host);
  probe->Device->GetRenderState(D3DRS_SRCBLEND, &probe->Record.SrcBlend);
  probe->Device->GetRenderState(D3DRS_DESTBLEND, &probe->Record.DestBlend);
}

void Filter_SetVar(void* instance, int32_t var, const void* value) {
  ++Calls.Other;
  if (var == 0) static_cast<TProbe*>(instance)->Level = *static_cast<const float*>(value);
}

const void* Filter_GetVar(void* instance, int32_t var) {
  ++Calls.Other;
  TProbe* probe = static_cast<TProbe*>(instance);
  if (var == 0) return &probe->Level;
  // Points into the instance, so the record is gone once Filter_End has run.
  if (var == kProbeRecordVar) return &probe->Record;
  return nullptr;
}

const TVar* Filter_GetVars(void*) {
  ++Calls.Other;
  return kVars;
}
