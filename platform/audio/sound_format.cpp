#include "platform/audio/sound_format.h"

#include <cstring>
#include <fstream>

namespace {

// The signatures, at their offsets in the first bytes of each kind of file.
struct TSignature {
  const char* Name;
  size_t Offset;
  const char* Bytes;
};
const TSignature kSignatures[] = {
    {"Ogg", 0, "OggS"},  {"WAV", 8, "WAVE"},  {"FLAC", 0, "fLaC"},
    {"MPEG audio", 0, "ID3"},   {"AIFF", 8, "AIFF"}, {"MP4", 4, "ftyp"},
    {"ASF (Windows Media)", 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"}, {"AC-3", 0, "\x0B\x77"},
};

} // namespace

std::string SoundFormatOf(const std::string& path) {
  unsigned char head[16] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(head), sizeof head) && in.gcount() < 4) return {};
  const size_t read = static_cast<size_t>(in.gcount());
  for (const TSignature& s : kSignatures) {
    const size_t length = std::strlen(s.Bytes);
    if (s.Offset + length <= read && std::memcmp(head + s.Offset, s.Bytes, length) == 0) return s.Name;
  }
  // An MPEG audio frame without a tag starts with eleven set bits.
  if (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0) return "MPEG audio";
  return {};
}

std::string SoundFormatNote(const std::string& path) {
  const std::string format = SoundFormatOf(path);
  return " (the file's first bytes are those of " + (format.empty() ? std::string("no sound format") : format) + ")";
}
