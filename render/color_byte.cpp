/*
 * Truncates toward zero, then masks: -0.5 becomes -127 and finally 129.
 */
#include "render/color_byte.h"

uint32_t ColorByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF;
}
