#include "scene/track.h"

#include <algorithm>
#include <cmath>

namespace {

// Times are wrapped one range per step as the keys loop; a time so far out that this would take longer
// (or that a step no longer moves in single precision) is brought in with one fmod instead.
constexpr int kMaxWrapSteps = 1 << 16;

float WrapTime(float t, float start, float end) {
  const float range = end - start;
  for (int step = 0; t > end; ++step) {
    if (step == kMaxWrapSteps) return std::clamp(start + std::fmod(t - start, range), start, end);
    t -= range;
  }
  for (int step = 0; t < start; ++step) {
    if (step == kMaxWrapSteps) return std::clamp(end - std::fmod(end - t, range), start, end);
    t += range;
  }
  return t;
}

} // namespace

bool KeyTrack::Create(int keyType, int capacity) {
  if (Created) Destroy();
  Capacity = std::max(capacity, 0);
  Count = 0;
  Time = 0.0f;
  StartTime = 999999.0f;
  EndTime = -999999.0f;
  Segment = 0;
  KeysAscending = true;
  KeyType = keyType;
  Created = true;
  return IsCreated();
}

void KeyTrack::Destroy() { Created = false; }

bool KeyTrack::TakeKeyTime(float time) {
  if (!Created || Count >= Capacity) return false;
  if (Count > 0 && time < KeyTime(Count - 1)) KeysAscending = false;
  StartTime = std::min(StartTime, time);
  EndTime = std::max(EndTime, time);
  Time = StartTime;
  return true;
}

void KeyTrack::SetTime(float t) {
  if (!Moves() || !std::isfinite(t)) return;
  Time = WrapTime(t, StartTime, EndTime);
  // The first segment whose keys enclose Time wins, so an exact key time k > 0 ends a segment.
  if (KeysAscending) {
    // The segment ends at the first key not before Time: earlier keys all lie before it.
    int low = 0, high = Count - 1;
    while (low < high) {
      const int middle = low + (high - low) / 2;
      if (KeyTime(middle) < Time)
        low = middle + 1;
      else
        high = middle;
    }
    Segment = std::clamp(low - 1, 0, Count - 2);
    return;
  }
  // With keys in any order some segment still encloses a time inside the range; the walk is bounded all the same.
  Segment = 0;
  int next = 1;
  for (int step = 0; step < Count; ++step) {
    if (KeyTime(Segment) <= Time && Time <= KeyTime(next)) return;
    Segment = next;
    next = next + 1 < Count ? next + 1 : 0;
  }
  Segment = 0;
}

void KeyTrack::CurrentSegment(int* from, int* to, float* fraction) const {
  *from = Segment;
  *to = Segment + 1 < Count ? Segment + 1 : 0;
  const float span = KeyTime(*to) - KeyTime(*from);
  // Two keys at the same time: the segment has no length, so its first key holds.
  *fraction = span != 0.0f ? (Time - KeyTime(*from)) / span : 0.0f;
}
