#pragma once
// Writing the presented frames to disk, for --capture. The show's owner says what to write and gives each frame
// with its show time and music, so the capture knows nothing of the show.
#include <cstdint>
#include <string>

#include "platform/system/win_types.h"

class CRenderer;

struct TCaptureSettings {
  std::string Target;    // a folder of PNG frames, or a video (.mp4, .mkv, .webm)
  double Fps = 60;       // the video's frame rate: the fixed step of the show clock
  bool Lossless = false; // a video as FFV1 with PCM sound in Matroska, to be joined with others without loss
};

// Where the following frames go; a capture under way is finished first.
void BeginCapture(const TCaptureSettings& settings);
// Writes the back buffer as <folder>/frame_<index, six digits>.png (opaque RGB), creating the folder when needed,
// or as the next frame of the video, with music's sound at the frame's show time under it (music 0: silence).
// Only the first failure of a run is logged, so that a full disk does not flood the log.
bool CaptureFrame(CRenderer& renderer, int64_t index, float showTime, DWORD music);
// Completes the capture: the encoder finishes the file. False (logged) when the capture failed somewhere.
bool FinishCapture();
// Completes a video capture from another thread, when the one that draws is stuck (the watchdog): the frames
// still being read back need that thread and are lost; the encoder finishes the file with those before them.
void AbandonCapture();
