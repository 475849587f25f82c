#pragma once
// Decoding through libsndfile: WAV, AIFF, FLAC, Ogg Vorbis and more; it also recognises MPEG files.
#include <sndfile.h>

#include "platform/audio/decoder.h"

class SndfileDecoder : public Decoder {
public:
  // Null when libsndfile cannot open the data; unrecognised (when given) then tells whether it did not know the
  // format at all, rather than finding a file of a format it knows damaged.
  static std::unique_ptr<SndfileDecoder> Open(std::unique_ptr<ByteSource> bytes, bool* unrecognised = nullptr);
  ~SndfileDecoder() override;

  bool IsMpeg() const { return (format_ & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG; }
  int64_t Read(float* interleaved, int64_t count) override;
  bool Seek(int64_t frame) override;

private:
  SndfileDecoder() = default;

  std::unique_ptr<ByteSource> bytes_;
  SNDFILE* file_ = nullptr;
  int format_ = 0;
};
