/*
 * Lets libsndfile decode audio out of a ByteSource through a table of callbacks. Open checks the
 * RIFF lists, opens the handle and records rate, channels and length. Read and Seek then use that
 * handle, counting in frames.
 */
#include "platform/audio/sndfile_decoder.h"

#include "platform/audio/riff_lists.h"

namespace {

ByteSource& Bytes(void* user) { return *static_cast<ByteSource*>(user); }

SF_VIRTUAL_IO ByteSourceIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) -> sf_count_t { return Bytes(user).Size(); };
  io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t { return Bytes(user).Seek(offset, whence); };
  io.read = [](void* destination, sf_count_t count, void* user) -> sf_count_t {
    return Bytes(user).Read(destination, count);
  };
  // Handles are opened with SFM_READ, so this entry only reports zero bytes taken.
  io.write = [](const void*, sf_count_t, void*) -> sf_count_t { return 0; };
  io.tell = [](void* user) -> sf_count_t { return Bytes(user).Tell(); };
  return io;
}

} // namespace

std::unique_ptr<SndfileDecoder> SndfileDecoder::Open(std::unique_ptr<ByteSource> bytes, bool* unrecognised) {
  static SF_VIRTUAL_IO io = ByteSourceIo();
  if (unrecognised) *unrecognised = false;
  std::string reason;
  // A rejection here leaves *unrecognised false. bytes must not be null.
  if (!RiffListsAreReadable(*bytes, reason)) {
    SetDecoderFailureReason(reason);
    return nullptr;
  }
  std::unique_ptr<SndfileDecoder> decoder(new SndfileDecoder());
  SF_INFO info{};
  decoder->file_ = sf_open_virtual(&io, SFM_READ, &info, bytes.get());
  if (!decoder->file_) {
    // No handle exists after a failed open, so null asks for the library's last open error.
    if (unrecognised) *unrecognised = sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT;
    SetDecoderFailureReason(sf_strerror(nullptr));
    return nullptr;
  }
  // The handle keeps the raw pointer; moving the unique_ptr leaves the object at that address.
  decoder->bytes_ = std::move(bytes);
  decoder->rate_ = info.samplerate;
  decoder->channels_ = info.channels;
  decoder->frames_ = info.frames;
  decoder->format_ = info.format;
  return decoder;
}

// The body runs before bytes_ is destroyed, so the callbacks' source outlives the handle.
SndfileDecoder::~SndfileDecoder() {
  if (file_) {
    sf_close(file_);
  }
}

int64_t SndfileDecoder::Read(float* interleaved, int64_t count) { return sf_readf_float(file_, interleaved, count); }

bool SndfileDecoder::Seek(int64_t frame) { return sf_seek(file_, frame, SEEK_SET) == frame; }
