#pragma once
// One timeline event: at a show time it acts on one loaded FX through the layer manager, either at once or by
// ramping a value over a duration.
#include <cstdint>
#include <string>

struct lua_State;
class CFX;

enum {
  EVENT_SHOW = 0,       // put the FX into a layer
  EVENT_HIDE = 1,       // take it out (it fades out)
  EVENT_RESTART = 2,    // restart its local time
  EVENT_SPEED = 3,      // ramps
  EVENT_ALPHA = 4,      // ramps
  EVENT_BLEND = 5,
  EVENT_TIME = 6,       // ramps
  EVENT_FILTER = 7,     // replace its filter
  EVENT_FX_VAR = 8,     // ramps float values
  EVENT_FILTER_VAR = 9, // ramps float values
};

// How kinds 8 and 9 carry their value.
enum { VALUE_INT = 0, VALUE_FLOAT = 1, VALUE_BOOL = 2 };

struct TEvent {
  int32_t Kind = 0;
  float Start = 0;    // show seconds
  float Duration = 0; // 0: instant
  int32_t FX = -1;
  int32_t Var = -1;       // kind 8; kind 9 once it fired
  std::string VarName;    // kind 9: the filter variable, looked up when the event fires
  int32_t Scope = -1;     // kind 8: object group; -1 is the FX's own variables
  int32_t Object = -1;    // kind 8: object within the group
  union {
    int32_t Int;
    float Float;
    uint8_t Bool;
  } ValueA{}; // for ramps the start value
  std::string Filter; // kind 7: the filter definition file
  int32_t ValueKind = VALUE_INT;
  float ValueB = 0; // end value of a ramp
};

// The event of one CAddEvent call, from the script arguments on L's stack (1 kind, 2 start, 3 FX id, then by
// kind). fx is the FX object the event names, for kind 8's name look-ups; null when there is none. Null (logged)
// when a kind's required text argument is missing. traceDuration: log the duration of kinds 3, 4 and 6, as the
// script's events do (events from outside the script come too often for a line each).
TEvent* CreateEvent(lua_State* L, CFX* fx, bool traceDuration = true);
