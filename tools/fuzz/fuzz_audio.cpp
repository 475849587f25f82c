// Sound files as the music stream opens them from memory: format recognition, both decoders (libsndfile and
// libmpg123 with the pre-scan), reading through and seeking.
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
  ReadFramesAt(*pair.reader, pair.reader->Frames() / 2, frames.data(), 4096);
  ReadFramesAt(*pair.reader, pair.reader->Frames() + 10, frames.data(), 16);
  return 0;
}
