#include "core/capture_sound.h"

#include <cmath>
#include <cstdlib>

CCaptureSound::TSpan CCaptureSound::Next(double showTime) {
  TSpan span;
  // Rounded from the frame count, not summed per frame, so that rates like 44100 at 24 fps do not drift.
  span.Count = std::llround(static_cast<double>(Frames + 1) * Rate / Fps) - Written;
  const int64_t shown = std::llround(showTime * Rate);
  // The show time is a float: within half a frame of where the music got to is the same stretch played on.
  const bool followsOn = Frames > 0 && std::llabs(shown - Continue) * 2 * Fps < Rate;
  span.Silent = Frames > 0 && shown == LastShown;
  span.First = followsOn ? Continue : shown;
  if (!span.Silent) Continue = span.First + span.Count;
  LastShown = shown;
  ++Frames;
  Written += span.Count;
  return span;
}
