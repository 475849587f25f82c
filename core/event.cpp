#include "core/event.h"

#include "base/log.h"
#include "base/text.h"
#include "core/script_host.h"
#include "fx/fx.h"
#include "fx/var.h"

namespace {

// The value at argument index in the representation of e.ValueKind; a ramp's end value follows it.
void ReadValue(lua_State* L, int index, TEvent& e) {
  switch (e.ValueKind) {
    case VALUE_INT: e.ValueA.Int = ScriptInt(L, index); break;
    case VALUE_FLOAT:
      e.ValueA.Float = ScriptNumber(L, index);
      if (e.Duration > 0) e.ValueB = ScriptNumber(L, index + 1);
      break;
    case VALUE_BOOL: e.ValueA.Bool = ScriptBool(L, index) ? 1 : 0; break;
    default: break; // carries no value
  }
  // Only a float can ramp: an integer or boolean has no end value to ramp to.
  if (e.Duration > 0 && e.ValueKind != VALUE_FLOAT) {
    LogPrint("WAR: Event %d at %f ramps a value that is not a float; it is set at once\n", e.Kind, e.Start);
    e.Duration = 0;
  }
}

void ReadFXVar(lua_State* L, CFX* fx, TEvent& e) {
  e.ValueKind = ScriptInt(L, 4);
  if (fx) {
    e.Scope = FindName(ScriptText(L, 5), [fx](int32_t i) { return fx->GetObjGroupName(i); });
    e.Object = FindName(ScriptText(L, 6), [fx, &e](int32_t i) { return fx->GetObjName(e.Scope, i); });
    e.Var = FindVar(fx->GetVars(e.Scope), ScriptText(L, 7));
  }
  e.Duration = ScriptNumber(L, 10);
  ReadValue(L, 8, e);
}

} // namespace

TEvent* CreateEvent(lua_State* L, CFX* fx, bool traceDuration) {
  TEvent* e = new TEvent();
  e->Kind = ScriptInt(L, 1);
  e->Start = ScriptNumber(L, 2);
  e->FX = ScriptInt(L, 3);
  switch (e->Kind) {
    case EVENT_SHOW:
    case EVENT_BLEND: e->ValueA.Int = ScriptInt(L, 4); break;
    case EVENT_SPEED:
    case EVENT_ALPHA:
    case EVENT_TIME:
      e->Duration = ScriptNumber(L, 6);
      if (traceDuration) LogPrint("Event Duration %f\n", e->Duration);
      e->ValueA.Float = ScriptNumber(L, 4);
      if (e->Duration > 0) e->ValueB = ScriptNumber(L, 5);
      break;
    case EVENT_FILTER:
    case EVENT_FILTER_VAR: {
      const char* text = ScriptText(L, e->Kind == EVENT_FILTER ? 4 : 5);
      if (!text) {
        LogPrint("ERR: CAddEvent kind %d at %f needs a %s name, ignored\n", e->Kind, e->Start,
                 e->Kind == EVENT_FILTER ? "filter" : "variable");
        delete e;
        return nullptr;
      }
      if (e->Kind == EVENT_FILTER) {
        e->Filter = text;
        break;
      }
      e->VarName = text;
      e->ValueKind = ScriptInt(L, 4);
      e->Duration = ScriptNumber(L, 8);
      ReadValue(L, 6, *e);
      break;
    }
    case EVENT_FX_VAR: ReadFXVar(L, fx, *e); break;
    default: break; // kinds 1 and 2 read nothing more; unknown kinds are kept and never act
  }
  return e;
}
