#pragma once
// OSC 1.0 packets: a message, or a bundle of messages and bundles with the time tag they are due at. Parsed
// into plain values, so that no caller sees liblo's types.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// An OSC time tag: seconds since 1900 in the upper 32 bits, fractions of a second in the lower; 1 means "now".
constexpr uint64_t kOscImmediately = 1;

struct OscArgument {
  char Type = 0;     // the type tag: i h f d (numbers), s S (text), T F (true, false), or another OSC type
  double Number = 0; // i h f d, and T F as 1 and 0
  std::string Text;  // s S
};

struct OscMessage {
  std::string Address;
  std::string Types; // one tag per argument, without the leading ','
  std::vector<OscArgument> Arguments;
  uint64_t TimeTag = kOscImmediately; // of the bundle that carried it
};

// Appends the messages of one datagram, in the order they appear. False, with the reason, when the datagram is
// not OSC or a bundle is damaged; the messages before the damage are kept.
bool ParseOscPacket(const unsigned char* data, size_t size, std::vector<OscMessage>& messages, std::string& reason);

// The time tag of the present moment.
uint64_t OscTimeTagNow();
// Seconds from `from` to `to` (negative when `to` is earlier).
double OscSecondsBetween(uint64_t from, uint64_t to);
