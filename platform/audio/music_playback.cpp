/*
 * Pulls decoded frames through an SDL audio stream that turns them into stereo floats at the
 * output rate, then adds them to the caller's mix. MixInto does this work, and the control calls
 * take the same mutex, so a seek or pause cannot fall in the middle of a mix. decodedFrame_ counts
 * source frames fed to the converter; position_ is worked back from it by subtracting what has not
 * been heard yet.
 */
#include "platform/audio/music_playback.h"

#include <algorithm>

namespace {

constexpr int kDecodeChunkFrames = 4096;
constexpr int kOutputChannels = 2;
constexpr int kOutputFrameBytes = kOutputChannels * sizeof(float);

} // namespace

std::unique_ptr<MusicPlayback> MusicPlayback::Create(std::unique_ptr<Decoder> decoder, int outputRate,
                                                     int outputLatencyFrames) {
  std::unique_ptr<MusicPlayback> playback(new MusicPlayback());
  playback->converter_ = SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(decoder->Channels()), decoder->Rate(),
                                            AUDIO_F32SYS, kOutputChannels, outputRate);
  if (!playback->converter_) {
    return nullptr;
  }
  // A full decode chunk in the source's channel count. The decoder is still read through the
  // parameter here, so it is moved into the object afterwards.
  playback->decoded_.resize(static_cast<size_t>(kDecodeChunkFrames) * decoder->Channels());
  playback->converted_.resize(static_cast<size_t>(outputLatencyFrames) * kOutputChannels);
  playback->decoder_ = std::move(decoder);
  playback->outputRate_ = outputRate;
  playback->outputLatencyFrames_ = outputLatencyFrames;
  return playback;
}

MusicPlayback::~MusicPlayback() {
  if (converter_) {
    SDL_FreeAudioStream(converter_);
  }
}

bool MusicPlayback::Seek(int64_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  return SeekLocked(frame);
}

// The caller must hold mutex_. If the decoder refuses the frame, the converter and both counters
// stay as they were.
bool MusicPlayback::SeekLocked(int64_t frame) {
  if (!decoder_->Seek(frame)) {
    return false;
  }
  // Audio converted from before the jump would otherwise be heard first and be counted as pending.
  SDL_AudioStreamClear(converter_);
  decodedFrame_ = frame;
  position_ = frame;
  decoderDrained_ = false;
  return true;
}

// Without restart, music that has run to its end stops again at the next mix, because only a seek
// clears decoderDrained_.
bool MusicPlayback::Play(bool restart) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (restart && !SeekLocked(0)) {
    return false;
  }
  playing_ = true;
  return true;
}

void MusicPlayback::Pause() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (playing_) {
    SeekLocked(position_); // what was decoded ahead of the heard frame is decoded again on resuming
  }
  playing_ = false;
}

bool MusicPlayback::IsPlaying() {
  std::lock_guard<std::mutex> lock(mutex_);
  return playing_;
}

int64_t MusicPlayback::Position() {
  std::lock_guard<std::mutex> lock(mutex_);
  return position_;
}

// Rounds down: 1024 output frames at 48000 Hz are 940 source frames at 44100 Hz.
int64_t MusicPlayback::OutputToSourceFrames(int64_t outputFrames) const {
  return outputFrames * decoder_->Rate() / outputRate_;
}

void MusicPlayback::MixInto(float* stereo, int frames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!playing_) {
    return;
  }
  const int wantedBytes = frames * kOutputFrameBytes;
  // One chunk may not fill the request after resampling, so decoding goes on until enough is ready
  // or the data ends.
  while (!decoderDrained_ && SDL_AudioStreamAvailable(converter_) < wantedBytes) {
    const int64_t got = decoder_->Read(decoded_.data(), kDecodeChunkFrames);
    if (got > 0) {
      SDL_AudioStreamPut(converter_, decoded_.data(), static_cast<int>(got * decoder_->Channels() * sizeof(float)));
      decodedFrame_ += got;
    }
    // A short read means the end of the data, by the contract of Decoder::Read.
    if (got < kDecodeChunkFrames) {
      decoderDrained_ = true;
      SDL_AudioStreamFlush(converter_); // hand out what the resampler still holds
    }
  }
  // Create sized this for one device buffer; a larger request grows it, and it never shrinks.
  converted_.resize(std::max(converted_.size(), static_cast<size_t>(frames) * kOutputChannels));
  // SDL reports failure as a negative count, which is taken as nothing to add.
  const int gotBytes = std::max(0, SDL_AudioStreamGet(converter_, converted_.data(), wantedBytes));
  for (int i = 0; i < gotBytes / static_cast<int>(sizeof(float)); ++i) {
    stereo[i] += converted_[i];
  }

  const int64_t pendingFrames = SDL_AudioStreamAvailable(converter_) / kOutputFrameBytes;
  if (decoderDrained_ && pendingFrames == 0) {
    playing_ = false;
    position_ = decodedFrame_;
    return;
  }
  // What was handed over last is still in the device's buffer, ahead of what is heard.
  const int64_t heard = decodedFrame_ - OutputToSourceFrames(pendingFrames + outputLatencyFrames_);
  // With 8192 frames decoded, 2000 output frames pending and a latency of 1024, 44100 Hz music on
  // a 48000 Hz output is heard at 8192 - 2778 = 5414. Just after a seek the subtraction lands
  // before the target, so the maximum keeps the position from running backwards.
  position_ = std::max(position_, heard);
}
