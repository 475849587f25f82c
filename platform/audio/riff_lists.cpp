#include "platform/audio/riff_lists.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/audio/byte_source.h"

namespace {

constexpr uint32_t kLargestPart = 0x7FFFFFFF;

struct Reader {
  ByteSource& Bytes;
  bool BigEndian;

  bool Id(char id[4]) { return Bytes.Read(id, 4) == 4; }
  bool Size(uint32_t& size) {
    unsigned char b[4];
    if (Bytes.Read(b, 4) != 4) return false;
    size = BigEndian ? (uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3])
                     : (uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0]);
    return true;
  }
};

// The parts of one LIST chunk, to its end (or the file's), as libsndfile reads them: its type is read as the first
// marker; "adtl" and "INFO" are bare markers; a zero marker, "data" or "exif" ends the list (the rest is not read
// as parts).
bool ListIsReadable(Reader& reader, int64_t end, std::string& reason) {
  char id[4];
  uint32_t size = 0;
  while (reader.Bytes.Tell() + 4 <= end && reader.Id(id)) {
    if (!std::memcmp(id, "adtl", 4) || !std::memcmp(id, "INFO", 4)) continue;
    if (!std::memcmp(id, "\0\0\0\0", 4) || !std::memcmp(id, "data", 4) || !std::memcmp(id, "exif", 4)) break;
    if (!reader.Size(size)) break;
    if (size > kLargestPart) {
      char text[96];
      std::snprintf(text, sizeof text, "its LIST chunk has a part of %u bytes", size);
      reason = text;
      return false;
    }
    if (reader.Bytes.Seek(size + (size & 1), SEEK_CUR) < 0) break;
  }
  return true;
}

} // namespace

bool RiffListsAreReadable(ByteSource& bytes, std::string& reason) {
  char id[4];
  uint32_t size = 0;
  bool readable = true;
  if (bytes.Seek(0, SEEK_SET) == 0 && bytes.Read(id, 4) == 4 &&
      (!std::memcmp(id, "RIFF", 4) || !std::memcmp(id, "RIFX", 4) || !std::memcmp(id, "RF64", 4))) {
    Reader reader{bytes, !std::memcmp(id, "RIFX", 4)};
    bytes.Seek(12, SEEK_SET); // past the size and the form type
    // Every step moves on by at least 8 bytes, so the walk ends with the file.
    while (readable && reader.Id(id) && reader.Size(size)) {
      const int64_t end = bytes.Tell() + size + (size & 1);
      if (!std::memcmp(id, "LIST", 4))
        readable = ListIsReadable(reader, end < bytes.Size() ? end : bytes.Size(), reason);
      if (bytes.Seek(end, SEEK_SET) < 0) break;
    }
  }
  bytes.Seek(0, SEEK_SET);
  return readable;
}
