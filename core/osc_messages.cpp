/*
 * Checks one OSC message against the show's address space and carries it out. Apply routes by
 * address: the fx/ and event forms both end in ApplyEvent, everything else under the prefix goes
 * to ApplyClock. ApplyEvent matches the arguments to the kind's signature, resolves the FX, then
 * lays the values on a private Lua stack from which CreateEvent builds the event that is fired.
 * Refusals come back as false with the text in problem.
 */
#include "core/osc_messages.h"

#include <lua.hpp>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/log.h"
#include "base/text.h"
#include "core/demo.h"
#include "core/event.h"
#include "core/layer_manager.h"
#include "core/show_keys.h"
#include "core/window.h"

namespace {

constexpr const char* kPrefix = "/vexa/";

// The actions of /vexa/fx/FX/ACTION, by event kind.
const char* const kActions[] = {"show", "hide", "restart", "speed", "alpha", "blend", "time", "filter", "var", "filtervar"};

// The arguments after the FX, by kind, as CAddEvent takes them from its fourth on: N a number (or T/F), S a text.
// A kind with two forms takes the value alone or a ramp (value A, value B, duration).
struct TSignature {
  // An empty string is a kind that takes no arguments, unlike null, which matches nothing.
  const char* Instant;
  const char* Ramp; // null: no ramp form
};
// Indexed by event kind in the order of kActions, so both tables must grow together: index 4 is
// "alpha", taking one number or a ramp of three.
const TSignature kSignatures[] = {
    {"N", nullptr},     {"", nullptr},     {"", nullptr},        {"N", "NNN"}, {"N", "NNN"},
    {"N", nullptr},     {"N", "NNN"},      {"S", nullptr},       {"NSSSN", "NSSSNNN"}, {"NSN", "NSNNN"},
};
constexpr int kKinds = static_cast<int>(std::size(kSignatures));

bool IsNumber(char type) { return std::strchr("ihfdTF", type) != nullptr; }
bool IsText(char type) { return type == 's' || type == 'S'; }

bool Matches(const char* signature, const OscMessage& message, size_t first) {
  // first must not exceed the argument count, as the subtraction is unsigned; callers pass 0, or 2
  // after checking that two arguments exist.
  if (!signature || std::strlen(signature) != message.Arguments.size() - first) return false;
  for (size_t i = 0; signature[i]; ++i) {
    const char type = message.Arguments[first + i].Type;
    if (signature[i] == 'N' ? !IsNumber(type) : !IsText(type)) return false;
  }
  return true;
}

std::string Expected(int kind) {
  // Kind 4 gives "expects number, or number number number (a ramp)", kind 1 "expects nothing".
  const TSignature& signature = kSignatures[kind];
  auto spell = [](const char* s) {
    std::string text;
    for (; *s; ++s) text += *s == 'N' ? " number" : " text";
    return text.empty() ? std::string(" nothing") : text;
  };
  std::string text = "expects" + spell(signature.Instant);
  if (signature.Ramp) text += ", or" + spell(signature.Ramp) + " (a ramp)";
  return text;
}

// A filter is named as a file of the show's "filters" folder: a plain name, so that no message reaches a file
// outside the show.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find_first_of("/\\:") == std::string::npos;
}

// The FX a message names: its id, or the layout it was loaded from (with or without ".xml", any case); -1 when
// no loaded FX has that name.
int32_t FindFX(CLayerManager& layers, const std::string& name) {
  char* end = nullptr;
  const long id = std::strtol(name.c_str(), &end, 10);
  // A name that reads wholly as a number is an id and nothing else: "12" does not find the layout
  // "12.xml", while "12.xml" does. The empty name would also pass the end test, hence the first
  // condition.
  if (!name.empty() && *end == '\0') return layers.FindFX(static_cast<int32_t>(id)) ? static_cast<int32_t>(id) : -1;
  // When several FX share a layout, the first in Entries wins. StrEqualNoCase gives 0 on a match,
  // as strcmp does.
  for (const TFXEntry* entry : layers.Entries) {
    const std::string& layout = entry->Layout;
    const size_t dot = layout.rfind('.');
    if (StrEqualNoCase(layout.c_str(), name.c_str()) == 0 ||
        (dot != std::string::npos && StrEqualNoCase(layout.substr(0, dot).c_str(), name.c_str()) == 0))
      return entry->Id;
  }
  return -1;
}

} // namespace

// Used here only as an argument stack for CreateEvent; no library is opened in it.
COscMessages::COscMessages() : Arguments(luaL_newstate()) {}

COscMessages::~COscMessages() {
  if (Arguments) lua_close(Arguments);
}

bool COscMessages::Apply(CDemo& demo, const OscMessage& message, std::string& problem) {
  const std::string& address = message.Address;
  if (address.compare(0, std::strlen(kPrefix), kPrefix) != 0) {
    problem = "unknown address (the show's addresses start with /vexa/)";
    return false;
  }
  const std::string rest = address.substr(std::strlen(kPrefix));
  if (rest.compare(0, 3, "fx/") == 0) {
    // For "fx/logo/alpha" the slash is at 7, so the FX is the 4 characters from 3, "logo", and the
    // action is "alpha".
    const size_t slash = rest.find('/', 3);
    if (slash == std::string::npos) {
      problem = "expects /vexa/fx/FX/ACTION";
      return false;
    }
    const std::string action = rest.substr(slash + 1);
    for (int kind = 0; kind < kKinds; ++kind)
      if (action == kActions[kind]) return ApplyEvent(demo, kind, rest.substr(3, slash - 3), message, 0, problem);
    problem = "unknown action '" + action + "'";
    return false;
  }
  if (rest == "event") {
    if (message.Arguments.size() < 2 || !IsNumber(message.Arguments[0].Type) ||
        !(IsNumber(message.Arguments[1].Type) || IsText(message.Arguments[1].Type))) {
      problem = "expects the event kind, the FX and the kind's arguments";
      return false;
    }
    const double kind = message.Arguments[0].Number;
    // Written as a negation so that NaN, for which both comparisons are false, is refused before
    // the cast to int.
    if (!(kind >= 0 && kind < kKinds)) {
      problem = "no event kind " + std::to_string(kind);
      return false;
    }
    const OscArgument& fx = message.Arguments[1];
    // A numeric FX becomes the text of a whole number, 3.0 giving "3", so FindFX treats both forms
    // alike; "3.000000" would be taken for a layout name.
    const std::string name = IsText(fx.Type) ? fx.Text : std::to_string(static_cast<int64_t>(fx.Number));
    return ApplyEvent(demo, static_cast<int>(kind), name, message, 2, problem);
  }
  return ApplyClock(demo, rest, message, problem);
}

bool COscMessages::ApplyEvent(CDemo& demo, int kind, const std::string& fx, const OscMessage& message, size_t first,
                              std::string& problem) {
  const TSignature& signature = kSignatures[kind];
  // The two forms differ in length for each kind that has both, so at most one can match.
  const bool ramp = Matches(signature.Ramp, message, first);
  if (!Matches(signature.Instant, message, first) && !ramp) {
    problem = Expected(kind);
    return false;
  }
  if (kind == EVENT_FX_VAR || kind == EVENT_FILTER_VAR) {
    // The signature match above guarantees that this argument exists and is a number.
    const double valueKind = message.Arguments[first].Number;
    if (valueKind != VALUE_INT && valueKind != VALUE_FLOAT && valueKind != VALUE_BOOL) {
      problem = "the value kind is 0 (integer), 1 (float) or 2 (boolean)";
      return false;
    }
    if (ramp && valueKind != VALUE_FLOAT) {
      problem = "only a float value (kind 1) can ramp";
      return false;
    }
  }
  const int32_t id = FindFX(*demo.Layers, fx);
  if (id < 0) {
    problem = "no FX " + fx;
    return false;
  }
  if (kind == EVENT_FILTER && !IsPlainFileName(message.Arguments[first].Text)) {
    problem = "a filter is named by a file name of the show's filters folder";
    return false;
  }
  // Laid out as CAddEvent's arguments: kind, start (replaced by the show time), FX id, then the kind's own.
  lua_State* L = Arguments;
  // Lua counts from 1: the kind is at 1, the start at 2, the id at 3 and the message's arguments
  // from 4 on.
  lua_settop(L, 0);
  lua_pushnumber(L, kind);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, id);
  const bool boolValue =
      (kind == EVENT_FX_VAR || kind == EVENT_FILTER_VAR) && message.Arguments[first].Number == VALUE_BOOL;
  // The value follows the value kind and three texts in "NSSSN" (offset 4), and the value kind and
  // one text in "NSN" (offset 2).
  const size_t valueAt = first + (kind == EVENT_FX_VAR ? 4 : 2);
  for (size_t i = first; i < message.Arguments.size(); ++i) {
    const OscArgument& argument = message.Arguments[i];
    if (IsText(argument.Type))
      lua_pushstring(L, argument.Text.c_str());
    else if (boolValue && i == valueAt)
      lua_pushboolean(L, argument.Number != 0); // a controller's 0 is off, where Lua would count any number as true
    else
      lua_pushnumber(L, argument.Number);
  }
  const size_t slot = static_cast<size_t>(id);
  // An id known to the layers may lie past the end of FXTable; CreateEvent then gets null.
  CFX* object = slot < demo.FXTable.size() ? demo.FXTable[slot] : nullptr;
  std::unique_ptr<TEvent> event(CreateEvent(L, object, false));
  lua_settop(L, 0);
  if (!event) {
    problem = "the event could not be made";
    return false;
  }
  demo.Events.FireLive(std::move(event), demo.ShowTime(), *demo.Layers);
  return true;
}

bool COscMessages::ApplyClock(CDemo& demo, const std::string& action, const OscMessage& message,
                              std::string& problem) {
  const std::vector<OscArgument>& arguments = message.Arguments;
  const bool noArguments = arguments.empty();
  const bool oneNumber = arguments.size() == 1 && IsNumber(arguments[0].Type);
  const bool twoNumbers = arguments.size() == 2 && IsNumber(arguments[0].Type) && IsNumber(arguments[1].Type);
  if (action == "pause" || action == "play") {
    if (!noArguments) {
      problem = "expects nothing";
      return false;
    }
    demo.SetPaused(action == "pause");
    LogPrint(demo.Paused() ? "Paused at %.2f\n" : "Playing from %.2f\n", demo.ShowTime());
    return true;
  }
  if (action == "stop") {
    if (!noArguments) {
      problem = "expects nothing";
      return false;
    }
    LogPrint("Stopped by OSC at %.2f\n", demo.ShowTime());
    QuitRequested = 1; // the show ends after this frame, as with Escape
    return true;
  }
  if (action == "seek") {
    if (!oneNumber) {
      problem = "expects the show time in seconds";
      return false;
    }
    SeekWithinShow(demo, static_cast<float>(arguments[0].Number));
    return true;
  }
  if (action == "loop") {
    if (noArguments) {
      demo.ClearLoop();
      LogPrint("Loop off\n");
      return true;
    }
    // Equal times and NaN fail this test as well.
    if (!twoNumbers || !(arguments[0].Number < arguments[1].Number)) {
      problem = "expects two show times, the first earlier (or nothing, to stop looping)";
      return false;
    }
    demo.SetLoop(static_cast<float>(arguments[0].Number), static_cast<float>(arguments[1].Number));
    // Looping is read back to learn whether SetLoop took the times; the log line likewise gives
    // the bounds the show holds, not those sent.
    if (!demo.Looping) {
      problem = "the loop lies outside the show";
      return false;
    }
    LogPrint("Loop from %.2f to %.2f\n", demo.LoopFrom, demo.LoopTo);
    return true;
  }
  // Also reached by "/vexa/" alone and by "/vexa/fx" without a further slash.
  problem = "unknown address";
  return false;
}
