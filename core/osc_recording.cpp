/*
 * Writes an applied OSC message as one line of text and reads it back, along with the header that
 * states the frame rate. FormatOscRecord and ParseOscRecord mirror each other: the type tags
 * decide how each argument is written and which word is expected, with NextWord splitting the
 * line. A change to one side needs the same change to the other.
 */
#include "core/osc_recording.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kHeader = "# fps ";
constexpr const char* kRealTime = "real-time";

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

std::string Number(char type, double value) {
  // Room enough: a 64-bit whole number takes at most 20 characters and a double with 17 digits 24.
  char text[40];
  switch (type) {
    case 'f': std::snprintf(text, sizeof text, "%.9g", value); break; // round-trips every float
    case 'd': std::snprintf(text, sizeof text, "%.17g", value); break;
    default: std::snprintf(text, sizeof text, "%.0f", value); break;  // i and h: whole numbers
  }
  return text;
}

// The next space-separated word, or a quoted text; false at the end of the line or on a text left open.
bool NextWord(const std::string& line, size_t& at, std::string& word, bool& quoted) {
  while (at < line.size() && line[at] == ' ') ++at;
  if (at >= line.size()) return false;
  word.clear();
  // Reported to the caller, as a quoted 12 is a text and not a number.
  quoted = line[at] == '"';
  if (!quoted) {
    while (at < line.size() && line[at] != ' ') word += line[at++];
    return true;
  }
  for (++at; at < line.size(); ++at) {
    if (line[at] == '\\' && at + 1 < line.size()) {
      word += line[++at];
    } else if (line[at] == '"') {
      ++at;
      return true;
    } else {
      word += line[at];
    }
  }
  return false;
}

bool ParseNumber(const std::string& word, double& value) {
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // strtod accepts "nan" and "inf", and stops quietly at the x of "12x"; both are refused here.
  return !word.empty() && *end == '\0' && std::isfinite(value);
}

} // namespace

std::string FormatOscRecord(const TOscRecord& record) {
  std::string line = std::to_string(record.Frame) + " " + Number('f', record.Time) + " " + record.Message.Address +
                     " ," + record.Message.Types;
  // T and F add no word, since the tag alone holds the value: ",Tf 0.5" has two arguments.
  for (const OscArgument& argument : record.Message.Arguments) {
    if (argument.Type == 's' || argument.Type == 'S')
      line += " " + Quoted(argument.Text);
    else if (argument.Type != 'T' && argument.Type != 'F')
      line += " " + Number(argument.Type, argument.Number);
  }
  return line;
}

bool ParseOscRecord(const std::string& line, TOscRecord& record, std::string& reason) {
  reason.clear();
  size_t at = 0;
  std::string word;
  bool quoted = false;
  if (line.empty() || line[0] == '#' || !NextWord(line, at, word, quoted)) return false;
  double frame = 0, time = 0;
  // Whole numbers up to 1e15 lie below 2^53, so a double holds them exactly.
  if (quoted || !ParseNumber(word, frame) || frame < 0 || frame != std::floor(frame) || frame > 1e15) {
    reason = "expected the frame number first";
    return false;
  }
  if (!NextWord(line, at, word, quoted) || quoted || !ParseNumber(word, time)) {
    reason = "expected the show time after the frame number";
    return false;
  }
  // The caller reuses its record, so old arguments must go before new ones are appended. From here
  // on a failure leaves it partly filled.
  record = TOscRecord{};
  record.Frame = static_cast<int64_t>(frame);
  record.Time = static_cast<float>(time);
  OscMessage& message = record.Message;
  if (!NextWord(line, at, message.Address, quoted) || quoted || message.Address[0] != '/') {
    reason = "expected an OSC address starting with /";
    return false;
  }
  if (!NextWord(line, at, word, quoted) || quoted || word[0] != ',') {
    reason = "expected the type tags, starting with ','";
    return false;
  }
  // A lone "," leaves no tags, hence no arguments.
  message.Types = word.substr(1);
  for (char type : message.Types) {
    OscArgument argument;
    argument.Type = type;
    if (type == 'T' || type == 'F') {
      argument.Number = type == 'T' ? 1 : 0;
    } else if (!NextWord(line, at, word, quoted)) {
      reason = std::string("the argument of type '") + type + "' is missing";
      return false;
    } else if (type == 's' || type == 'S') {
      if (!quoted) {
        reason = "a text argument is written in double quotes";
        return false;
      }
      argument.Text = word;
    } else if (std::strchr("ihfd", type) && !quoted && ParseNumber(word, argument.Number)) {
      // Rounds back to the float that was sent: "0.400000006" becomes 0.4f again.
      if (type == 'f') argument.Number = static_cast<float>(argument.Number);
    } else {
      reason = std::string("'") + word + "' is no argument of type '" + type + "'";
      return false;
    }
    message.Arguments.push_back(argument);
  }
  if (NextWord(line, at, word, quoted)) {
    reason = "more arguments than type tags";
    return false;
  }
  return true;
}

std::string FormatOscRecordingHeader(double fps) {
  // Seventeen digits bring a rate such as 29.97 back exactly, which COscControl::ReadReplay needs
  // as it compares with ==.
  return kHeader + (fps > 0 ? Number('d', fps) : std::string(kRealTime));
}

bool ParseOscRecordingHeader(const std::string& line, double& fps) {
  if (line.compare(0, std::strlen(kHeader), kHeader) != 0) return false;
  const std::string rate = line.substr(std::strlen(kHeader));
  if (rate == kRealTime) {
    fps = 0;
    return true;
  }
  // A line such as "# fps abc" is no header and passes as a comment; fps may have been overwritten
  // all the same.
  return ParseNumber(rate, fps) && fps > 0;
}
