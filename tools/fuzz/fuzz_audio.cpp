// Sound files as the music stream opens them from memory: format recognition, every decoder (libsndfile,
// libmpg123 with the pre-scan, ffmpeg's libraries), reading through and seeking.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  SourceSpec spec;
  spec.inMemory = true;
  spec.memory = data;
  spec.length = static_cast<int64_t>(size);
  int error = 0;
  DecoderPair pair = OpenDecoderPair(spec, true, &error);
  if (!pair.playback) return 0;
  std::vector<float> frames(4096 * static_cast<size_t>(pair.playback->Channels()));
  // Bounded: a header may claim hours of audio.
  for (int block = 0; block < 64 && pair.playback->Read(frames.data(), 4096) == 4096; ++block) {
  }
  // A length the header claims may be anything up to the largest count (libsndfile's "unknown").
  const int64_t length = pair.reader->Frames();
  ReadFramesAt(*pair.reader, length / 2, frames.data(), 4096);
  ReadFramesAt(*pair.reader, length < INT64_MAX - 10 ? length + 10 : length, frames.data(), 16);
  return 0;
}
