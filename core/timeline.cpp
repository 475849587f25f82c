#include "core/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/log.h"
#include "core/layer_manager.h"
#include "fx/var.h"

namespace {

bool IsEditBox(const TVar* vars, int32_t var) {
  if (!vars || var < 0) return false;
  for (int32_t i = 0; i <= var; ++i)
    if (vars[i].Class == VAR_END) return false;
  return vars[var].Class == VAR_EDIT_BOX;
}

// Points at value as the variable takes it. An EDIT_BOX variable takes text, so the number is written out for
// it rather than handing it bytes it would read as a string.
const void* VarValue(const TVar* vars, int32_t var, int32_t valueKind, const void* value, char (&text)[32]) {
  if (!IsEditBox(vars, var)) return value;
  switch (valueKind) {
    case VALUE_INT: std::snprintf(text, sizeof text, "%d", *static_cast<const int32_t*>(value)); break;
    case VALUE_FLOAT: std::snprintf(text, sizeof text, "%f", *static_cast<const float*>(value)); break;
    default: std::snprintf(text, sizeof text, "%d", *static_cast<const uint8_t*>(value)); break;
  }
  return text;
}

void SetVarOf(const TEvent& e, int32_t valueKind, const void* value, CLayerManager& layers) {
  char text[32];
  if (e.Kind == EVENT_FX_VAR)
    layers.SetFXVar(e.FX, e.Scope, e.Object, e.Var,
                    VarValue(layers.GetFXVars(e.FX, e.Scope), e.Var, valueKind, value, text));
  else
    layers.SetFilterVar(e.FX, e.Var, VarValue(layers.GetFilterVars(e.FX), e.Var, valueKind, value, text));
}

// An instant event's action.
void Act(const TEvent& e, CLayerManager& layers) {
  switch (e.Kind) {
    case EVENT_SHOW: layers.ShowFX(e.FX, e.ValueA.Int); break;
    case EVENT_HIDE: layers.HideFX(e.FX); break;
    case EVENT_RESTART: layers.RestartFX(e.FX); break;
    case EVENT_SPEED: layers.SetFXSpeed(e.FX, e.ValueA.Float); break;
    case EVENT_ALPHA: layers.SetFXAlpha(e.FX, e.ValueA.Float); break;
    case EVENT_BLEND: layers.SetFXBlend(e.FX, e.ValueA.Int); break;
    case EVENT_TIME: layers.SetFXTime(e.FX, e.ValueA.Float); break;
    case EVENT_FILTER: layers.SetFXFilter(e.FX, e.Filter.c_str()); break;
    case EVENT_FX_VAR:
    case EVENT_FILTER_VAR:
      if (e.ValueKind >= VALUE_INT && e.ValueKind <= VALUE_BOOL) SetVarOf(e, e.ValueKind, &e.ValueA, layers);
      break;
    default: break;
  }
}

// A ramp's value at t: linear from ValueA at Start to ValueB at Start + Duration, then ValueB.
void Ramp(const TEvent& e, float t, CLayerManager& layers) {
  const float v = t <= e.Start + e.Duration ? e.ValueA.Float + (t - e.Start) / e.Duration * (e.ValueB - e.ValueA.Float)
                                            : e.ValueB;
  switch (e.Kind) {
    case EVENT_SPEED: layers.SetFXSpeed(e.FX, v); break;
    case EVENT_ALPHA: layers.SetFXAlpha(e.FX, v); break;
    case EVENT_TIME: layers.SetFXTime(e.FX, v); break;
    case EVENT_FX_VAR:
    case EVENT_FILTER_VAR: SetVarOf(e, VALUE_FLOAT, &v, layers); break;
    default: break;
  }
}

} // namespace

void CTimeline::Add(TEvent* event) {
  if (event) PendingEvents.emplace_back(event);
}

void CTimeline::Start() {
  Timeline.clear();
  ActiveEvents.clear();
  // The order of a selection of the first strictly smallest start, in O(n log n): equal times keep their creation
  // order, and a start that compares with nothing (not a number) goes out once every event created before it has,
  // without upsetting the order of the others.
  const size_t count = PendingEvents.size();
  std::vector<size_t> numbered;
  for (size_t i = 0; i < count; ++i)
    if (!std::isnan(PendingEvents[i]->Start)) numbered.push_back(i);
  std::stable_sort(numbered.begin(), numbered.end(),
                   [this](size_t a, size_t b) { return PendingEvents[a]->Start < PendingEvents[b]->Start; });
  std::vector<bool> taken(count, false);
  size_t oldest = 0, next = 0;
  Timeline.reserve(count);
  while (Timeline.size() < count) {
    while (taken[oldest]) ++oldest;
    const size_t pick = std::isnan(PendingEvents[oldest]->Start) ? oldest : numbered[next++];
    taken[pick] = true;
    Timeline.push_back(std::move(PendingEvents[pick]));
  }
  PendingEvents.clear();
  NextEvent = 0;
  WarnOfNegativeStart();
}

void CTimeline::WarnOfNegativeStart() const {
  for (size_t i = 0; i < Timeline.size(); ++i) {
    const TEvent& e = *Timeline[i];
    if (!(e.Start < 0)) continue;
    LogPrint("WAR: Event %d at %f has a negative start: it never fires, and holds back the %zu events after it\n",
             e.Kind, e.Start, Timeline.size() - i - 1);
    return;
  }
}

void CTimeline::Fire(TEvent& e, CLayerManager& layers) {
  if (TFXEntry* entry = layers.FindFX(e.FX)) entry->Touched = true;
  if (e.Kind == EVENT_FILTER_VAR) e.Var = FindVar(layers.GetFilterVars(e.FX), e.VarName.c_str());
  if (e.Duration > 0)
    ActiveEvents.push_back(&e);
  else
    Act(e, layers);
}

void CTimeline::FireLive(std::unique_ptr<TEvent> event, float t, CLayerManager& layers) {
  event->Start = t;
  Fire(*event, layers);
  if (event->Duration > 0) LiveRamps.push_back(std::move(event));
}

void CTimeline::Update(float t, CLayerManager& layers) {
  // An event with a negative start never fires and holds back everything behind it.
  while (NextEvent < Timeline.size() && t > Timeline[NextEvent]->Start && Timeline[NextEvent]->Start >= 0)
    Fire(*Timeline[NextEvent++], layers);
  for (TEvent* e : ActiveEvents) Ramp(*e, t, layers);
  const auto finished = [t](const TEvent* e) { return e->Start + e->Duration < t; };
  ActiveEvents.erase(std::remove_if(ActiveEvents.begin(), ActiveEvents.end(), finished), ActiveEvents.end());
  LiveRamps.erase(std::remove_if(LiveRamps.begin(), LiveRamps.end(),
                                 [&finished](const std::unique_ptr<TEvent>& e) { return finished(e.get()); }),
                  LiveRamps.end());
}

void CTimeline::Rewind() {
  ActiveEvents.clear();
  LiveRamps.clear();
  NextEvent = 0;
}

void CTimeline::Clear() {
  ActiveEvents.clear();
  LiveRamps.clear();
  PendingEvents.clear();
  Timeline.clear();
  NextEvent = 0;
}
