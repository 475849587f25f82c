#include "platform/d3dx9/jpeg_tables.h"

namespace {

constexpr size_t kMostCodes = 256;

// A byte of the file; past its end, 0, as stb_image reads there.
BYTE At(const BYTE* data, size_t size, size_t at) { return at < size ? data[at] : 0; }

// The tables of a DHT segment whose length field is at `at`, read as stb_image reads them: table after table
// while the length lasts. False when one declares too many codes; otherwise `at` moves past the last table.
bool TablesFit(const BYTE* data, size_t size, size_t& at) {
  long left = (long)(At(data, size, at) << 8 | At(data, size, at + 1)) - 2;
  at += 2;
  while (left > 0 && at < size) {
    size_t codes = 0;
    for (size_t i = 1; i <= 16; ++i) codes += At(data, size, at + i);
    if (codes > kMostCodes) return false;
    at += 17 + codes;
    left -= (long)(17 + codes);
  }
  return true;
}

// Past the entropy-coded data of a scan: at the next marker, a 0xFF byte followed by neither 0 (a stuffed byte),
// a restart marker nor another 0xFF.
size_t PastScanData(const BYTE* data, size_t size, size_t at) {
  for (; at + 1 < size; ++at) {
    const BYTE next = data[at + 1];
    if (data[at] == 0xFF && next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return at;
  }
  return size;
}

} // namespace

size_t PastJpegStart(const BYTE* data, UINT size) {
  size_t at = 1;
  while (at < size && data[at] == 0xFF) ++at;
  return size >= 2 && data[0] == 0xFF && at < size && data[at] == 0xD8 ? at + 1 : 0;
}

bool JpegHuffmanTablesFit(const BYTE* data, UINT size) {
  size_t at = PastJpegStart(data, size);
  if (at == 0) return true;
  // Every step moves on by at least a byte, so the walk ends with the file.
  while (at + 1 < size) {
    const BYTE marker = data[at + 1];
    if (data[at] != 0xFF || marker == 0xFF) { // stray bytes between segments, or a fill byte before a marker
      ++at;
      continue;
    }
    if (marker == 0xD9) break; // end of image
    at += 2;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue; // markers without a segment
    if (marker == 0xC4) {
      if (!TablesFit(data, size, at)) return false;
      continue;
    }
    at += (size_t)(At(data, size, at) << 8 | At(data, size, at + 1));
    if (marker == 0xDA) at = PastScanData(data, size, at);
  }
  return true;
}
