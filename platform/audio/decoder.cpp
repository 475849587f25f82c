#include "platform/audio/decoder.h"

#include <algorithm>

#include "platform/audio/bass.h"
#include "platform/audio/mpg123_decoder.h"
#include "platform/audio/sndfile_decoder.h"

std::unique_ptr<Decoder> OpenDecoder(const SourceSpec& spec, bool prescan, int* error) {
  std::unique_ptr<ByteSource> bytes = ByteSource::Open(spec);
  if (!bytes) {
    *error = BASS_ERROR_FILEOPEN;
    return nullptr;
  }
  std::unique_ptr<SndfileDecoder> recognised = SndfileDecoder::Open(std::move(bytes));
  if (!recognised) {
    *error = BASS_ERROR_FILEFORM;
    return nullptr;
  }
  std::unique_ptr<Decoder> decoder;
  if (recognised->IsMpeg()) {
    recognised.reset();
    decoder = Mpg123Decoder::Open(ByteSource::Open(spec), prescan);
    if (!decoder) {
      *error = BASS_ERROR_FILEFORM;
      return nullptr;
    }
  } else {
    decoder = std::move(recognised);
  }
  if (decoder->Channels() < 1 || decoder->Channels() > kMaxChannels || decoder->Rate() < 1 ||
      decoder->Rate() > kMaxSampleRate) {
    *error = BASS_ERROR_FORMAT;
    return nullptr;
  }
  return decoder;
}

void ReadFramesAt(Decoder& decoder, int64_t frame, float* interleaved, int64_t count) {
  const int64_t got = decoder.Seek(frame) ? decoder.Read(interleaved, count) : 0;
  std::fill(interleaved + got * decoder.Channels(), interleaved + count * decoder.Channels(), 0.0f);
}
