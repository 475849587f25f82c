#pragma once
// Decoding MPEG audio (layers I to III) through libmpg123, which, unlike libsndfile, can scan a whole file for
// its exact length: libsndfile stops reading at a length estimated from the first frame, which cuts
// variable-bitrate files without a header frame short.
#include <mpg123.h>

#include "platform/audio/decoder.h"

class Mpg123Decoder : public Decoder {
public:
  // Null when the data is not MPEG audio.
  static std::unique_ptr<Mpg123Decoder> Open(std::unique_ptr<ByteSource> bytes, bool prescan);
  ~Mpg123Decoder() override;

  int64_t Read(float* interleaved, int64_t count) override;
  bool Seek(int64_t frame) override;

private:
  Mpg123Decoder() = default;

  std::unique_ptr<ByteSource> bytes_;
  mpg123_handle* handle_ = nullptr;
};
