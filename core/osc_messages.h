#pragma once
// The show's OSC address space: every timeline event kind, addressed to an FX by id or by layout name, and the
// show clock. A message acts through the same paths as the script's events and the window keys.
#include <string>

#include "platform/osc/osc_packet.h"

class CDemo;

class COscMessages {
 public:
  COscMessages();
  ~COscMessages();
  COscMessages(const COscMessages&) = delete;
  COscMessages& operator=(const COscMessages&) = delete;

  // Acts on the show at its current time. False, with what is wrong for the log line, when the message asks for
  // nothing the show can do; it then changes nothing.
  bool Apply(CDemo& demo, const OscMessage& message, std::string& problem);

 private:
  bool ApplyEvent(CDemo& demo, int kind, const std::string& fx, const OscMessage& message, size_t first,
                  std::string& problem);
  bool ApplyClock(CDemo& demo, const std::string& action, const OscMessage& message, std::string& problem);

  struct lua_State* Arguments; // the event's arguments, laid out as CAddEvent receives them
};
