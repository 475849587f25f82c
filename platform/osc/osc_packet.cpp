#include "platform/osc/osc_packet.h"

#include <lo/lo.h>

#include <cstring>

namespace {

constexpr char kBundleTag[8] = {'#', 'b', 'u', 'n', 'd', 'l', 'e', '\0'};
constexpr size_t kBundleHeaderBytes = sizeof kBundleTag + 8; // the tag, then the time tag
// Bundles inside bundles: deeper than any sender nests, shallow enough to never exhaust the stack.
constexpr int kMaxBundleDepth = 16;
constexpr double kTwoTo32 = 4294967296.0;

// liblo's arguments lie on 4-byte boundaries only, short of what its 8-byte union asks for: read by copy.
template <typename T> T ArgumentValue(const lo_arg* argument) {
  T value;
  std::memcpy(&value, argument, sizeof value);
  return value;
}

uint32_t ReadBigEndian32(const unsigned char* bytes) {
  return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

bool ParseMessage(const unsigned char* data, size_t size, uint64_t timeTag, std::vector<OscMessage>& messages,
                  std::string& reason) {
  // liblo checks the address, the type tags and every argument against the size before reading them.
  std::vector<unsigned char> copy(data, data + size); // deserialising turns the arguments' bytes around in place
  int result = 0;
  lo_message message = lo_message_deserialise(copy.data(), copy.size(), &result);
  if (!message) {
    reason = "not an OSC message (liblo error " + std::to_string(result) + ")";
    return false;
  }
  OscMessage parsed;
  parsed.Address = reinterpret_cast<const char*>(data); // validated and terminated within size by liblo
  parsed.TimeTag = timeTag;
  const char* types = lo_message_get_types(message);
  const int count = lo_message_get_argc(message);
  lo_arg** values = lo_message_get_argv(message);
  parsed.Types = types ? types : "";
  for (int i = 0; i < count && types; ++i) {
    OscArgument argument;
    argument.Type = types[i];
    const lo_arg* value = values[i];
    switch (types[i]) {
      case LO_INT32: argument.Number = ArgumentValue<int32_t>(value); break;
      case LO_INT64: argument.Number = static_cast<double>(ArgumentValue<int64_t>(value)); break;
      case LO_FLOAT: argument.Number = ArgumentValue<float>(value); break;
      case LO_DOUBLE: argument.Number = ArgumentValue<double>(value); break;
      case LO_TRUE: argument.Number = 1; break;
      case LO_FALSE: argument.Number = 0; break;
      case LO_STRING:
      case LO_SYMBOL: argument.Text = reinterpret_cast<const char*>(value); break;
      default: break; // blobs, MIDI, characters ...: kept by their tag only
    }
    parsed.Arguments.push_back(std::move(argument));
  }
  lo_message_free(message);
  messages.push_back(std::move(parsed));
  return true;
}

bool ParseElement(const unsigned char* data, size_t size, uint64_t timeTag, int depth,
                  std::vector<OscMessage>& messages, std::string& reason) {
  if (size < kBundleHeaderBytes || std::memcmp(data, kBundleTag, sizeof kBundleTag) != 0)
    return ParseMessage(data, size, timeTag, messages, reason);
  if (depth >= kMaxBundleDepth) {
    reason = "bundles nested deeper than " + std::to_string(kMaxBundleDepth);
    return false;
  }
  const uint64_t bundleTag = uint64_t{ReadBigEndian32(data + 8)} << 32 | ReadBigEndian32(data + 12);
  for (size_t at = kBundleHeaderBytes; at < size;) {
    if (size - at < 4) {
      reason = "a bundle element's size is cut off";
      return false;
    }
    const uint32_t elementSize = ReadBigEndian32(data + at);
    at += 4;
    if (elementSize > size - at || elementSize % 4 != 0) {
      reason = "a bundle element of " + std::to_string(elementSize) + " bytes in " + std::to_string(size - at);
      return false;
    }
    if (!ParseElement(data + at, elementSize, bundleTag, depth + 1, messages, reason)) return false;
    at += elementSize;
  }
  return true;
}

} // namespace

bool ParseOscPacket(const unsigned char* data, size_t size, std::vector<OscMessage>& messages, std::string& reason) {
  return ParseElement(data, size, kOscImmediately, 0, messages, reason);
}

uint64_t OscTimeTagNow() {
  lo_timetag now;
  lo_timetag_now(&now);
  return uint64_t{now.sec} << 32 | now.frac;
}

double OscSecondsBetween(uint64_t from, uint64_t to) {
  return static_cast<double>(static_cast<int64_t>(to - from)) / kTwoTo32;
}
