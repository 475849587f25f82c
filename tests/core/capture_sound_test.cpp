#include <gtest/gtest.h>

#include <vector>

#include "core/capture_sound.h"

namespace {

struct TStep {
  double ShowTime;
  int64_t First, Count;
  bool Silent;
};

void ExpectSpans(int rate, double fps, const std::vector<TStep>& steps) {
  CCaptureSound sound(rate, fps);
  for (size_t i = 0; i < steps.size(); ++i) {
    const CCaptureSound::TSpan span = sound.Next(steps[i].ShowTime);
    EXPECT_EQ(span.First, steps[i].First) << "frame " << i;
    EXPECT_EQ(span.Count, steps[i].Count) << "frame " << i;
    EXPECT_EQ(span.Silent, steps[i].Silent) << "frame " << i;
  }
}

} // namespace

TEST(CaptureSound, FramesPlayedOnContinueTheMusicSampleForSample) {
  // Show times as the float clock gives them, a little off the exact values.
  ExpectSpans(44100, 30, {{2.0f, 88200, 1470, false},
                          {2.0f + static_cast<float>(1 / 30.0), 89670, 1470, false},
                          {2.0f + static_cast<float>(2 / 30.0), 91140, 1470, false}});
  // 44100 / 24 is 1837.5: the counts alternate, so 24 frames are exactly a second of sound.
  ExpectSpans(44100, 24, {{0, 0, 1838, false}, {1 / 24.0, 1838, 1837, false}, {2 / 24.0, 3675, 1838, false}});
}

TEST(CaptureSound, ALoopOrASeekStartsTheMusicAtTheFramesTime) {
  ExpectSpans(48000, 10, {{0.5, 24000, 4800, false},
                          {0.6, 28800, 4800, false},
                          {0.5, 24000, 4800, false}, // looped back
                          {0.6, 28800, 4800, false},
                          {3.0, 144000, 4800, false}, // sought forward
                          {-0.2, -9600, 4800, false}}); // before the music: read as silence
}

TEST(CaptureSound, AHeldClockIsSilentAndThenPlaysOn) {
  ExpectSpans(44100, 30, {{1.0, 44100, 1470, false},
                          {1.0 + 1 / 30.0, 45570, 1470, false},
                          {1.0 + 1 / 30.0, 45570, 1470, true}, // paused on this frame
                          {1.0 + 1 / 30.0, 45570, 1470, true},
                          {1.0 + 2 / 30.0, 47040, 1470, false}});
}
