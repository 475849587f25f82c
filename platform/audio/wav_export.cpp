#include "platform/audio/wav_export.h"

#include <sndfile.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int64_t kCopyChunkFrames = 16384;

} // namespace

bool ExportWav(Decoder& decoder, int64_t startFrame, const char* path) {
  SF_INFO info{};
  info.samplerate = decoder.Rate();
  info.channels = decoder.Channels();
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path, SFM_WRITE, &info);
  if (!file) {
    return false;
  }
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE); // decoded peaks above full scale clip instead of wrapping
  std::vector<float> chunk(static_cast<size_t>(kCopyChunkFrames) * decoder.Channels());
  bool written = decoder.Seek(startFrame);
  while (written) {
    const int64_t got = decoder.Read(chunk.data(), kCopyChunkFrames);
    written = sf_writef_float(file, chunk.data(), got) == got;
    if (got < kCopyChunkFrames) {
      break;
    }
  }
  if (sf_close(file) != 0 || !written) {
    std::remove(path); // no half-written music for the video muxer to pick up
    return false;
  }
  return true;
}
