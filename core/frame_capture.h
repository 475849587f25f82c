#pragma once
// Writing the presented frames to disk, for --capture.
#include <cstdint>

class CRenderer;

// Writes the back buffer as <dir>/frame_<index, six digits>.png (opaque RGB), creating dir when needed, or,
// when dir names a video (.mp4, .mkv, .webm), as the next frame of that video, with the show's music at the
// frame's show time under it. Only the first failure of a run is logged, so that a full disk does not flood the log.
bool CaptureFrame(CRenderer& renderer, const char* dir, int64_t index);
// Completes a video capture: the encoder finishes the file. Nothing to do for PNG frames.
void FinishCapture();
// Completes a video capture from another thread, when the one that draws is stuck (the watchdog): the frames
// still being read back need that thread and are lost; the encoder finishes the file with those before them.
void AbandonCapture();
