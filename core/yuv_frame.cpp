/*
 * Walks the picture in 2x2 blocks: each block gives four luma samples and one sample in each
 * chroma plane. The three planes share one buffer, and their offsets follow from the rounded-up
 * size, so a reader of the planes has to derive them the same way.
 */
#include "core/yuv_frame.h"

#include <algorithm>

// Adds the lowest bit, so 5 becomes 6 and 6 stays 6.
int EvenUp(int size) { return size + (size & 1); }

size_t YuvFrameBytes(int width, int height) {
  // Widened before multiplying, so a large frame cannot overflow int. A 5x3 picture counts as 6x4:
  // 24 luma bytes plus 12 for both chroma planes, 36 in all.
  const size_t luma = static_cast<size_t>(EvenUp(width)) * static_cast<size_t>(EvenUp(height));
  return luma + luma / 2;
}

namespace {

// BT.601 in 8-bit limited range, the usual integer form: coefficients scaled by 256, rounded. Chroma takes the sum
// of four pixels, so it scales by 1024; its offset of 128 goes in before the shift, which then never sees a
// negative number.
uint8_t Luma(int b, int g, int r) { return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16); }
// Takes sums of four pixels, not means. White sums to 1020 a channel, the weights cancel and the
// result is 128; pure blue reaches 240 and pure yellow 16.
uint8_t ChromaBlue(int b, int g, int r) {
  return static_cast<uint8_t>((-38 * r - 74 * g + 112 * b + (128 << 10) + 512) >> 10);
}
uint8_t ChromaRed(int b, int g, int r) {
  return static_cast<uint8_t>((112 * r - 94 * g - 18 * b + (128 << 10) + 512) >> 10);
}

} // namespace

void ToYuv420(const uint8_t* pixels, ptrdiff_t pitch, int width, int height, std::vector<uint8_t>& planes) {
  const int evenWidth = EvenUp(width), evenHeight = EvenUp(height);
  planes.resize(YuvFrameBytes(width, height));
  // Taken after the resize, which may move the buffer.
  uint8_t* luma = planes.data();
  uint8_t* blue = luma + static_cast<size_t>(evenWidth) * static_cast<size_t>(evenHeight);
  uint8_t* red = blue + static_cast<size_t>(evenWidth / 2) * static_cast<size_t>(evenHeight / 2);
  for (int y = 0; y < evenHeight; y += 2) {
    const uint8_t* top = pixels + static_cast<ptrdiff_t>(y) * pitch;
    // With height 3 and y = 2 the lower row is min(3, 2) = 2, the upper row again, so nothing past
    // the picture is read.
    const uint8_t* bottom = pixels + static_cast<ptrdiff_t>(std::min(y + 1, height - 1)) * pitch;
    uint8_t* lumaTop = luma + static_cast<size_t>(y) * static_cast<size_t>(evenWidth);
    uint8_t* lumaBottom = lumaTop + evenWidth;
    uint8_t* blueRow = blue + static_cast<size_t>(y / 2) * static_cast<size_t>(evenWidth / 2);
    uint8_t* redRow = red + static_cast<size_t>(y / 2) * static_cast<size_t>(evenWidth / 2);
    for (int x = 0; x < evenWidth; x += 2) {
      const int left = 4 * x, right = 4 * std::min(x + 1, width - 1);
      const uint8_t* p[4] = {top + left, top + right, bottom + left, bottom + right};
      lumaTop[x] = Luma(p[0][0], p[0][1], p[0][2]);
      lumaTop[x + 1] = Luma(p[1][0], p[1][1], p[1][2]);
      lumaBottom[x] = Luma(p[2][0], p[2][1], p[2][2]);
      lumaBottom[x + 1] = Luma(p[3][0], p[3][1], p[3][2]);
      const int b = p[0][0] + p[1][0] + p[2][0] + p[3][0];
      const int g = p[0][1] + p[1][1] + p[2][1] + p[3][1];
      const int r = p[0][2] + p[1][2] + p[2][2] + p[3][2];
      blueRow[x / 2] = ChromaBlue(b, g, r);
      redRow[x / 2] = ChromaRed(b, g, r);
    }
  }
}
