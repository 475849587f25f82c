#include "platform/audio/mpg123_decoder.h"

#include <algorithm>

namespace {

ssize_t ReadBytes(void* user, void* destination, size_t count) {
  return static_cast<ssize_t>(static_cast<ByteSource*>(user)->Read(destination, static_cast<int64_t>(count)));
}

off_t SeekBytes(void* user, off_t offset, int whence) {
  return static_cast<off_t>(static_cast<ByteSource*>(user)->Seek(offset, whence));
}

} // namespace

std::unique_ptr<Mpg123Decoder> Mpg123Decoder::Open(std::unique_ptr<ByteSource> bytes, bool prescan) {
  if (!bytes) {
    return nullptr;
  }
  std::unique_ptr<Mpg123Decoder> decoder(new Mpg123Decoder());
  decoder->handle_ = mpg123_new(nullptr, nullptr);
  mpg123_handle* handle = decoder->handle_;
  if (!handle) {
    return nullptr;
  }
  // Gapless: the encoder's delay and padding, when a LAME header states them, are not part of the music.
  mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.0);
  // Float samples at the file's own rate and channel count; the choice has to be made before opening.
  mpg123_format_none(handle);
  const long* rates = nullptr;
  size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (size_t i = 0; i < rateCount; ++i) {
    mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  }
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  if (mpg123_replace_reader_handle(handle, ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
      mpg123_open_handle(handle, bytes.get()) != MPG123_OK ||
      mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32) {
    SetDecoderFailureReason(mpg123_strerror(handle));
    return nullptr;
  }
  if (prescan && mpg123_scan(handle) != MPG123_OK) {
    SetDecoderFailureReason(mpg123_strerror(handle));
    return nullptr;
  }
  decoder->bytes_ = std::move(bytes);
  decoder->rate_ = static_cast<int>(rate);
  decoder->channels_ = channels;
  decoder->frames_ = std::max<int64_t>(0, mpg123_length(handle));
  return decoder;
}

Mpg123Decoder::~Mpg123Decoder() {
  if (handle_) {
    mpg123_close(handle_);
    mpg123_delete(handle_);
  }
}

int64_t Mpg123Decoder::Read(float* interleaved, int64_t count) {
  const size_t frameBytes = sizeof(float) * static_cast<size_t>(channels_);
  unsigned char* destination = reinterpret_cast<unsigned char*>(interleaved);
  size_t wanted = static_cast<size_t>(count) * frameBytes;
  size_t got = 0;
  while (got < wanted) {
    size_t done = 0;
    const int result = mpg123_read(handle_, destination + got, wanted - got, &done);
    got += done;
    if (result == MPG123_NEW_FORMAT) {
      continue; // announced once, before the first samples
    }
    if (result != MPG123_OK || done == 0) {
      break; // MPG123_DONE at the end; a decoding error ends the music there too
    }
  }
  return static_cast<int64_t>(got / frameBytes);
}

bool Mpg123Decoder::Seek(int64_t frame) { return mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) == frame; }
