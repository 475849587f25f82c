/*
 * Chooses a decoding library by trying libsndfile on the source first, then builds two decoders of
 * that kind, one for playing through and one for random reads. A probe that knows a non-MPEG
 * format becomes the playback decoder itself; otherwise the source is reopened for libmpg123 or
 * ffmpeg. The reason for a refusal is kept per thread, so it has to be read on the thread that
 * opened the source.
 */
#include "platform/audio/decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/audio/av_decoder.h"
#include "platform/audio/bass.h"
#include "platform/audio/mpg123_decoder.h"
#include "platform/audio/sndfile_decoder.h"

namespace {

thread_local std::string FailureReason;

enum class TDecoderKind { Sndfile, Mpg123, Av };

// Opens the source with the decoder its recognised format needs: libmpg123 for MPEG, ffmpeg's libraries for what
// libsndfile does not know, libsndfile otherwise.
std::unique_ptr<Decoder> OpenAs(TDecoderKind kind, const SourceSpec& spec, bool prescan, int* error) {
  std::unique_ptr<ByteSource> bytes = ByteSource::Open(spec);
  if (!bytes) {
    *error = BASS_ERROR_FILEOPEN;
    return nullptr;
  }
  std::unique_ptr<Decoder> decoder;
  switch (kind) {
    case TDecoderKind::Mpg123: decoder = Mpg123Decoder::Open(std::move(bytes), prescan); break;
    case TDecoderKind::Av: decoder = AvDecoder::Open(std::move(bytes)); break;
    case TDecoderKind::Sndfile: decoder = SndfileDecoder::Open(std::move(bytes)); break;
  }
  if (!decoder) {
    *error = BASS_ERROR_FILEFORM;
  }
  return decoder;
}

} // namespace

DecoderPair OpenDecoderPair(const SourceSpec& spec, bool prescan, int* error) {
  FailureReason.clear();
  std::unique_ptr<ByteSource> bytes = ByteSource::Open(spec);
  if (!bytes) {
    FailureReason = std::strerror(errno);
    *error = BASS_ERROR_FILEOPEN;
    return {};
  }
  bool unrecognised = false;
  std::unique_ptr<SndfileDecoder> recognised = SndfileDecoder::Open(std::move(bytes), &unrecognised);
  DecoderPair pair;
  TDecoderKind kind = TDecoderKind::Sndfile;
  if (recognised && !recognised->IsMpeg()) {
    pair.playback = std::move(recognised);
  } else if (recognised || unrecognised) {
    // A probe that is still set here is MPEG, as the branch above took every other recognised
    // format.
    kind = recognised ? TDecoderKind::Mpg123 : TDecoderKind::Av;
    recognised.reset();
    // For a file that is no music at all, libsndfile's words say best why it is refused.
    const std::string sndfileReason = DecoderFailureReason();
    pair.playback = OpenAs(kind, spec, prescan, error);
    if (!pair.playback) {
      // AvDecoder may have replaced the reason while it tried, hence the copy taken before.
      if (kind == TDecoderKind::Av) FailureReason = sndfileReason;
      return {};
    }
  } else {
    *error = BASS_ERROR_FILEFORM;
    return {};
  }
  // AvDecoder hands back a stream with an unplayable rate or channel count without measuring its
  // length, so this check must come before any use.
  const Decoder& decoder = *pair.playback;
  if (decoder.Channels() < 1 || decoder.Channels() > kMaxChannels || decoder.Rate() < 1 ||
      decoder.Rate() > kMaxSampleRate) {
    FailureReason = std::to_string(decoder.Channels()) + " channels at " + std::to_string(decoder.Rate()) +
                    " Hz cannot be played";
    *error = BASS_ERROR_FORMAT;
    return {};
  }
  // The reader gets a ByteSource of its own, so its seeks never move the playback position.
  pair.reader = OpenAs(kind, spec, prescan, error);
  if (!pair.reader) {
    return {};
  }
  return pair;
}

const std::string& DecoderFailureReason() { return FailureReason; }

void SetDecoderFailureReason(const std::string& reason) {
  // Said inside a sentence of the caller's: a decoder's closing full stop would end it early.
  FailureReason = reason;
  while (!FailureReason.empty() && FailureReason.back() == '.') FailureReason.pop_back();
}

void ReadFramesAt(Decoder& decoder, int64_t frame, float* interleaved, int64_t count) {
  // A refused seek counts as 0 frames and silences the whole buffer. With 200 of 512 stereo frames
  // read, floats 400 to 1023 become zero.
  const int64_t got = decoder.Seek(frame) ? decoder.Read(interleaved, count) : 0;
  std::fill(interleaved + got * decoder.Channels(), interleaved + count * decoder.Channels(), 0.0f);
}
