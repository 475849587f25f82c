/*
 * Reads the monotonic clock as a count of nanoseconds, so the frequency is a fixed billion per
 * second and 2.5 s reads as 2500000000.
 */
#include "platform/system/clock.h"

#include <time.h>

namespace {
constexpr int64_t kNanosecondsPerSecond = 1000000000;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) return FALSE;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  count->QuadPart = static_cast<int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) return FALSE;
  frequency->QuadPart = kNanosecondsPerSecond;
  return TRUE;
}
