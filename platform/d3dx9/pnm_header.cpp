#include "platform/d3dx9/pnm_header.h"

#include <climits>
#include <cstddef>

namespace {

// Reads the header the way stb_image does: `current` is the last byte read, 0 once the file has ended.
struct HeaderReader {
  const BYTE* data;
  size_t size;
  size_t next;
  char current = 0;

  bool AtEnd() const { return next >= size; }
  void Advance() { current = AtEnd() ? 0 : (char)data[next++]; }

  void SkipSpaceAndComments() {
    for (;;) {
      while (!AtEnd() && IsSpace(current)) Advance();
      if (AtEnd() || current != '#') return;
      while (!AtEnd() && current != '\n' && current != '\r') Advance();
    }
  }

  // False when the number passes INT_MAX on the way.
  bool NumberFits() {
    long long value = 0;
    while (!AtEnd() && current >= '0' && current <= '9') {
      value = value * 10 + (current - '0');
      if (value > INT_MAX) return false;
      Advance();
    }
    return true;
  }

  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
};

} // namespace

bool PnmHeaderNumbersFit(const BYTE* data, UINT size) {
  if (size < 2 || data[0] != 'P' || (data[1] != '5' && data[1] != '6')) return true;
  HeaderReader reader{data, size, 2};
  reader.Advance();
  for (int number = 0; number < 3; ++number) { // width, height, largest value
    reader.SkipSpaceAndComments();
    if (!reader.NumberFits()) return false;
  }
  return true;
}
