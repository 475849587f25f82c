#pragma once
// A decoded sound file read as interleaved float frames, with sample-exact seeking.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/byte_source.h"

// The highest sample rate audio is made at; a bound that keeps a malformed header or argument from asking for
// absurd resampling buffers.
constexpr int kMaxSampleRate = 384000;
// The channel counts SDL can convert to stereo.
constexpr int kMaxChannels = 8;

class Decoder {
public:
  virtual ~Decoder() = default;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // Exact, except for MPEG files opened without a pre-scan, where it is estimated from the file size.
  int64_t Frames() const { return frames_; }

  // Reads up to count frames; fewer only at the end of the data.
  virtual int64_t Read(float* interleaved, int64_t count) = 0;
  virtual bool Seek(int64_t frame) = 0;

protected:
  int rate_ = 0;
  int channels_ = 0;
  int64_t frames_ = 0;
};

// Two independent decoders of one source: one that plays it through, one read at random positions.
struct DecoderPair {
  std::unique_ptr<Decoder> playback;
  std::unique_ptr<Decoder> reader;
};

// Recognises the format once and opens both decoders with it. Returns an empty pair and sets error to a
// BASS_ERROR_* code when the source is missing, is not a sound file, or has a format that cannot be played.
// prescan: scan MPEG files so that their length is exact.
DecoderPair OpenDecoderPair(const SourceSpec& spec, bool prescan, int* error);

// Why the last OpenDecoderPair on this thread failed, in the decoder's own words where it has some
// ("File contains data in an unknown format", without a closing full stop); empty after a success.
const std::string& DecoderFailureReason();
// Set by the decoders when they refuse a source.
void SetDecoderFailureReason(const std::string& reason);

// Reads count frames from frame on; what lies past the end of the data reads as silence.
void ReadFramesAt(Decoder& decoder, int64_t frame, float* interleaved, int64_t count);
