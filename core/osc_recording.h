#pragma once
// The text form of a recorded OSC performance: one applied message a line, with the frame and the show time it
// was applied at, so that a replay applies it there again. Lines starting with '#' are comments, except the
// header line "# fps N" (or "# fps real-time") that says at which rate the frames were counted.
//
//   # fps 30
//   12 0.400000006 /vexa/fx/0/alpha ,f 0.5
//   40 1.33333337 /vexa/fx/logo/filter ,s "glow.xml"
//
// Numbers are written so that they read back to the very value sent; texts are in double quotes, a backslash
// before a quote or a backslash inside them.
#include <cstdint>
#include <string>

#include "platform/osc/osc_packet.h"

struct TOscRecord {
  int64_t Frame = 0; // frames counted from the show's first frame, 0
  float Time = 0;    // the show time of that frame
  OscMessage Message;
};

std::string FormatOscRecord(const TOscRecord& record);
// False, with the reason, when the line is no record; comments and blank lines are no records either, with an
// empty reason.
bool ParseOscRecord(const std::string& line, TOscRecord& record, std::string& reason);
// The header line for a run at fps frames per second (0: the real-time clock).
std::string FormatOscRecordingHeader(double fps);
// The rate a header line states: true for a header, with fps 0 for the real-time clock.
bool ParseOscRecordingHeader(const std::string& line, double& fps);
