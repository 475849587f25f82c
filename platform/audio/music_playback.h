#pragma once
// A stream's playback: decodes ahead on the output's thread, converts to the output's rate and channels, and
// tracks the frame now heard.
#include <SDL_audio.h>

#include <mutex>
#include <vector>

#include "platform/audio/decoder.h"

class MusicPlayback {
public:
  // outputLatencyFrames: output frames handed to the device that are not heard yet (one device buffer).
  // Null when SDL cannot convert the decoder's format.
  static std::unique_ptr<MusicPlayback> Create(std::unique_ptr<Decoder> decoder, int outputRate,
                                               int outputLatencyFrames);
  ~MusicPlayback();
  MusicPlayback(const MusicPlayback&) = delete;
  MusicPlayback& operator=(const MusicPlayback&) = delete;

  bool Seek(int64_t frame);
  bool Play(bool restart);
  // Stops the output at the frame now heard; Play(false) goes on from there.
  void Pause();
  bool IsPlaying();
  int64_t Position();

  // Output thread: adds `frames` stereo float frames of the music to `stereo`.
  void MixInto(float* stereo, int frames);

private:
  MusicPlayback() = default;
  bool SeekLocked(int64_t frame);
  int64_t OutputToSourceFrames(int64_t outputFrames) const;

  std::mutex mutex_;
  std::unique_ptr<Decoder> decoder_;
  SDL_AudioStream* converter_ = nullptr;
  std::vector<float> decoded_;
  std::vector<float> converted_;
  int outputRate_ = 0;
  int outputLatencyFrames_ = 0;
  int64_t decodedFrame_ = 0; // the next frame the decoder delivers
  int64_t position_ = 0;     // the frame now heard
  bool decoderDrained_ = false;
  bool playing_ = false;
};
