/*
 * Checks recorded CAddEvent calls and turns each into a TRecordedEvent. CheckEventCall settles the
 * event kind first, since that picks the row of kKindArgs with the expected arguments, and then
 * applies the rules of that kind. Kind 8 is also resolved against the loaded effect, from group to
 * object to variable, before CheckEventValue judges its value. A call with mistakes still yields a
 * record, holding what was read up to that point.
 */
#include "tools/check/event_check.h"

#include <cmath>
#include <cstdio>

#include "base/text.h"
#include "core/layer_manager.h"
#include "core/layout.h"
#include "fx/fx.h"
#include "fx/var.h"
#include "tools/check/var_check.h"

namespace {

// Sizes kKindArgs, which is indexed by kind. The messages for kinds and layers write "0 to 9" out
// by hand and have to change along with these limits.
constexpr int32_t kKinds = 10;
constexpr int32_t kLayers = 10;

// The arguments of each kind after the first three (kind, start, FX), by position from 4 on; "value" takes the
// type its value kind says. Optional ones may be left out.
struct TKindArgs {
  int Required; // arguments in all, the first three included
  int Most;
  // Argument n is Names[n - 4], so seven entries reach argument 10 of kind 8. A row fills Most - 3
  // of them; the rest are null, and CheckEventCall stops at Most before reaching one.
  const char* Names[7];
};
// The names also choose the type check: CheckEventCall compares them with its list of text
// arguments and expects a number for other names, apart from the values of kinds 8 and 9.
// Rewording one can change what is accepted.
const TKindArgs kKindArgs[kKinds] = {
    {4, 4, {"layer"}},
    {3, 3, {}},
    {3, 3, {}},
    {4, 6, {"value A", "value B", "duration"}},
    {4, 6, {"value A", "value B", "duration"}},
    {4, 4, {"blend mode"}},
    {4, 6, {"value A", "value B", "duration"}},
    {4, 4, {"filter file"}},
    {8, 10, {"value kind", "group", "object", "variable", "value A", "value B", "duration"}},
    {6, 8, {"value kind", "variable", "value A", "value B", "duration"}},
};

// "a string", "nil": the type of an argument as a message says it.
std::string Kind(const TScriptArg& a) {
  if (a.Type == "nil") return "nil";
  return (a.Type[0] == 'a' || a.Type[0] == 'u' ? "an " : "a ") + a.Type;
}

// A number passes as text because Lua converts numbers to strings where a string is wanted.
bool IsText(const TScriptArg& a) { return a.Type == "string" || a.Type == "number"; }

// The position of name as the player finds it, and all the names for a message.
template <typename NameAt>
int32_t Find(const std::string& name, NameAt nameAt, std::string& all) {
  // Runs until nameAt returns null. The names are appended, so all has to come in empty for "none"
  // to appear when there are no names.
  for (int32_t i = 0; const char* candidate = nameAt(i); ++i) all += (i ? ", " : "") + std::string(candidate);
  if (all.empty()) all = "none";
  return FindName(name.c_str(), nameAt);
}

const char* const kValueKinds[] = {"integer", "float", "boolean"};

} // namespace

std::string DescribeEvent(const TRecordedEvent& e) {
  return "kind " + std::to_string(e.Kind) + " at " + Number(e.Start) + " s (" + e.Where.File + ":" +
         std::to_string(e.Where.Line) + ")";
}

void CheckEventValue(const TVar& var, int32_t valueKind, const TScriptArg& value, const TSource& where,
                     CCheckReport& report) {
  // The variable's control decides the one value kind it takes. The caller has to make sure that
  // valueKind is 0 to 2, as the message below uses it as an index into kValueKinds.
  const int32_t wanted = var.Class == VAR_CHECK_BOX   ? 2
                         : var.Class == VAR_COMBO_BOX ? 0
                         : var.Class == VAR_SLIDER    ? 1
                                                      : -1;
  if (wanted < 0) return; // an edit box takes any value, written out as text
  if (valueKind != wanted) {
    report.Error(where, std::string(var.Name) + " takes value kind " + std::to_string(wanted) + " (" +
                            kValueKinds[wanted] + "); the event gives value kind " + std::to_string(valueKind) + " (" +
                            kValueKinds[valueKind] + ")");
    return;
  }
  if (valueKind == 0 && value.Type == "number") CheckComboIndex(var, value.Number, where, report);
  // In Lua only nil and false count as false, so even the number 0 reads as true.
  if (valueKind == 2 && value.Type == "number")
    report.Warning(where, "Lua reads the number " + Number(value.Number) + " as true; give true or false for " +
                              var.Name);
}

TRecordedEvent CheckEventCall(const TScriptCall& call, CLayerManager& layers, bool loadFailed, CCheckReport& report) {
  TRecordedEvent e;
  e.Where = call.Where;
  const std::vector<TScriptArg>& a = call.Args;
  const TSource& at = call.Where;
  const int given = static_cast<int>(a.size());
  // Counts from 1, as the messages do. A position past the end reads as nil with number 0, so a
  // left-out duration means no ramp. The static object keeps the returned reference valid.
  auto arg = [&](int n) -> const TScriptArg& {
    static const TScriptArg none{"nil", 0, {}};
    return n <= given ? a[static_cast<size_t>(n - 1)] : none;
  };
  if (arg(1).Type != "number") {
    report.Error(at, "CAddEvent's first argument, the event kind, is " + Kind(arg(1)) + ", not a number");
    return e;
  }
  e.Kind = static_cast<int32_t>(arg(1).Number);
  e.Start = arg(2).Number;
  e.FX = static_cast<int32_t>(arg(3).Number);
  // The cast cuts 2.5 to 2, so comparing it with the original number catches fractions. Returning
  // here also keeps a bad kind from indexing kKindArgs.
  if (arg(1).Number != e.Kind || e.Kind < 0 || e.Kind >= kKinds) {
    report.Error(at, "unknown event kind " + Number(arg(1).Number) + " (the kinds are 0 to 9); it never acts");
    return e;
  }
  if (arg(2).Type != "number") report.Error(at, "the start time is " + Kind(arg(2)) + ", not a number; it reads as 0");
  // An id of -1 is not reported again here when a layout failed to load, since CLoadFX returns it
  // in that case.
  if (arg(3).Type != "number")
    report.Error(at, "the FX id is " + Kind(arg(3)) + ", not a number");
  else if (!layers.FindFX(e.FX) && !(e.FX == -1 && loadFailed))
    report.Error(at, "FX id " + Number(arg(3).Number) + " names no loaded effect (" +
                         (layers.Entries.empty() ? std::string("none loaded")
                                                 : "ids 0 to " + std::to_string(layers.Entries.size() - 1)) +
                         "; -1 is what CLoadFX returns for a layout that did not load)");

  const TKindArgs& spec = kKindArgs[e.Kind];
  if (given < spec.Required) {
    report.Error(at, "event kind " + std::to_string(e.Kind) + " takes " + std::to_string(spec.Required) +
                         " arguments, " + std::to_string(given) + " given");
    return e;
  }
  if (given > spec.Most)
    report.Warning(at, "event kind " + std::to_string(e.Kind) + " takes at most " + std::to_string(spec.Most) +
                           " arguments, " + std::to_string(given) + " given; the rest are ignored");
  // Arguments that must be numbers or text, by position.
  for (int n = 4; n <= std::min(given, spec.Most); ++n) {
    const std::string name = spec.Names[n - 4];
    const bool text = name == "filter file" || name == "variable" || name == "group" || name == "object";
    // These two may be nil although they are among the eight required arguments of kind 8.
    const bool optionalText = name == "group" || name == "object";
    const TScriptArg& v = arg(n);
    if (name.rfind("value A", 0) == 0 && (e.Kind == 8 || e.Kind == 9)) continue; // typed by its value kind
    if (name.rfind("value B", 0) == 0 && (e.Kind == 8 || e.Kind == 9)) continue;
    if (text && !IsText(v) && !(optionalText && v.Type == "nil"))
      report.Error(at, "argument " + std::to_string(n) + " (" + name + ") is " + Kind(v) + ", not a string");
    // Nil may hold the place of an optional argument: in CAddEvent(3, 0, 0, 1, nil, 2) argument 5
    // passes here, and the ramp check below reports it because a duration of 2 needs an end value.
    if (!text && v.Type != "number" && !(v.Type == "nil" && n > spec.Required))
      report.Error(at, "argument " + std::to_string(n) + " (" + name + ") is " + Kind(v) + ", not a number");
  }

  switch (e.Kind) {
    case 0:
      if (arg(4).Number != std::floor(arg(4).Number) || arg(4).Number < 0 || arg(4).Number >= kLayers)
        report.Error(at, "layer " + Number(arg(4).Number) + " does not exist (the layers are 0 to 9)");
      break;
    case 5:
      // The cast would turn 3.7 into mode 3, so fractions are tested for separately.
      if (!LayoutBlendName(static_cast<int32_t>(arg(4).Number)) || arg(4).Number != std::floor(arg(4).Number))
        report.Error(at, "blend mode " + Number(arg(4).Number) + " does not exist (the modes are 0 to 8)");
      break;
    case 3:
    case 4:
    case 6:
      if (arg(6).Number > 0 && arg(5).Type != "number")
        report.Error(at, "a ramp over " + Number(arg(6).Number) + " s needs its end value (argument 5)");
      break;
    case 7: e.Name = arg(4).Text; break;
    case 8:
    case 9: {
      e.ValueKind = static_cast<int32_t>(arg(4).Number);
      // Kind 8 has group and object ahead of the variable, which moves value A from argument 6 to
      // 8. Value B follows it, then the duration, at 8 or 10.
      const int valueAt = e.Kind == 8 ? 8 : 6;
      e.Value = arg(valueAt);
      if (e.ValueKind < 0 || e.ValueKind > 2 || arg(4).Number != e.ValueKind) {
        report.Error(at, "value kind " + Number(arg(4).Number) + " does not exist (0 integer, 1 float, 2 boolean)");
        // Marks the value kind as unusable in the record; the break keeps it from indexing
        // kValueKinds below.
        e.ValueKind = -1;
        break;
      }
      const double duration = arg(e.Kind == 8 ? 10 : 8).Number;
      if (duration > 0 && e.ValueKind != 1)
        report.Warning(at, "only a float ramps: this " + std::string(kValueKinds[e.ValueKind]) +
                               " is set at once, not over " + Number(duration) + " s");
      if (duration > 0 && arg(valueAt + 1).Type != "number")
        report.Error(at, "a ramp over " + Number(duration) + " s needs its end value (argument " +
                             std::to_string(valueAt + 1) + ")");
      if (e.ValueKind < 2 && e.Value.Type != "number")
        report.Error(at, "argument " + std::to_string(valueAt) + " (value A) is " + Kind(e.Value) + ", not a number");
      // Kind 9 gives no group or object, and its variable is not looked up here; the record
      // carries the name, value kind and value.
      if (e.Kind == 9) {
        e.Name = arg(5).Text;
        break;
      }
      TFXEntry* entry = layers.FindFX(e.FX);
      if (!entry) break;
      CFX* fx = entry->FX;
      std::string groups, objects;
      const int32_t group = Find(arg(5).Text, [fx](int32_t i) { return fx->GetObjGroupName(i); }, groups);
      // An empty group name that matches nothing is allowed: group stays negative, which selects
      // the effect's own variables, and then no object has to match either.
      if (!arg(5).Text.empty() && group < 0) {
        report.Error(at, "the effect has no object group \"" + arg(5).Text + "\" (its groups: " + groups + ")");
        break;
      }
      const int32_t object = Find(arg(6).Text, [fx, group](int32_t i) { return fx->GetObjName(group, i); }, objects);
      if (group >= 0 && object < 0) {
        report.Error(at, "group " + arg(5).Text + " has no object \"" + arg(6).Text + "\" (its objects: " + objects +
                             ")");
        break;
      }
      const TVar* vars = fx->GetVars(group);
      const int32_t var = FindVar(vars, arg(7).Text.c_str());
      if (var < 0) {
        report.Error(at, "the " + (group < 0 ? std::string("effect") : "group " + arg(5).Text) +
                             " has no variable \"" + arg(7).Text + "\" (its variables: " + VarNames(vars) + ")");
        break;
      }
      CheckEventValue(vars[var], e.ValueKind, e.Value, at, report);
      break;
    }
    default: break;
  }
  return e;
}
