#pragma once
// Which stretch of the music sounds under each frame of a video capture, so that the sound follows the frames
// through loops and seeks: frame by frame, the music at the frame's show time.
#include <cstdint>

class CCaptureSound {
 public:
  CCaptureSound(int rate, double fps) : Rate(rate), Fps(fps) {}

  struct TSpan {
    int64_t First = 0; // the music's first sample frame under the frame
    int64_t Count = 0; // sample frames under the frame; the counts add up to the video's length exactly
    bool Silent = false; // the show clock stood still (paused): no music under this frame
  };
  // The span under the next captured frame, shown at showTime seconds. A frame that follows on from the last
  // one continues the music sample for sample; any other time (a loop back, a seek) starts it afresh there.
  TSpan Next(double showTime);

 private:
  int Rate;
  double Fps;
  int64_t Frames = 0;   // captured so far
  int64_t Written = 0;  // sample frames given out so far
  int64_t Continue = 0; // where the music under the next frame starts if it follows on
  int64_t LastShown = 0;
};
