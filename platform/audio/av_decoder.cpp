#include "platform/audio/av_decoder.h"

#include <algorithm>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

constexpr int kIoBufferBytes = 32768;
// Decoded ahead of a seek target and dropped: codecs with overlapping transforms (AAC, Vorbis, Opus, AC-3) need
// the frames before the target to decode it exactly, and container seeks land only on packet boundaries.
constexpr double kSeekPrerollSeconds = 0.2;
constexpr int kCountChunkFrames = 4096;
// A seek this close ahead decodes forward instead: exact in every format, and cheaper than a container seek.
constexpr double kForwardDecodeSeconds = 10.0;

int ReadBytes(void* user, uint8_t* destination, int count) {
  const int64_t got = static_cast<ByteSource*>(user)->Read(destination, count);
  return got > 0 ? static_cast<int>(got) : AVERROR_EOF;
}

int64_t SeekBytes(void* user, int64_t offset, int whence) {
  ByteSource& bytes = *static_cast<ByteSource*>(user);
  if (whence & AVSEEK_SIZE) return bytes.Size();
  return bytes.Seek(offset, whence & ~AVSEEK_FORCE);
}

std::string ErrorText(int error) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(error, text, sizeof text);
  return text;
}

} // namespace

std::unique_ptr<AvDecoder> AvDecoder::Open(std::unique_ptr<ByteSource> bytes) {
  // The reason a file is refused goes into the show's log line; the libraries' own chatter would only clutter
  // standard error.
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  if (!bytes) return nullptr;
  std::unique_ptr<AvDecoder> decoder(new AvDecoder());
  decoder->bytes_ = std::move(bytes);
  if (!decoder->OpenStream()) return nullptr;
  return decoder;
}

bool AvDecoder::OpenStream() {
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, bytes_.get(), ReadBytes, nullptr, SeekBytes);
  if (!io_) {
    av_free(buffer);
    return false;
  }
  format_ = avformat_alloc_context();
  if (!format_) return false;
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  int result = avformat_open_input(&format_, nullptr, nullptr, nullptr); // frees format_ when it fails
  if (result >= 0) result = avformat_find_stream_info(format_, nullptr);
  if (result < 0) {
    SetDecoderFailureReason(ErrorText(result));
    return false;
  }
  const AVCodec* codec = nullptr;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream_ < 0 || !codec) {
    SetDecoderFailureReason("no audio stream that can be decoded");
    return false;
  }
  for (unsigned i = 0; i < format_->nb_streams; ++i)
    if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
  const AVStream* stream = format_->streams[stream_];
  codec_ = avcodec_alloc_context3(codec);
  if (!codec_ || avcodec_parameters_to_context(codec_, stream->codecpar) < 0) return false;
  codec_->pkt_timebase = stream->time_base;
  result = avcodec_open2(codec_, codec, nullptr);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (result < 0 || !packet_ || !frame_) {
    SetDecoderFailureReason(result < 0 ? ErrorText(result) : "out of memory");
    return false;
  }
  rate_ = codec_->sample_rate;
  channels_ = codec_->ch_layout.nb_channels;
  if (rate_ < 1 || rate_ > kMaxSampleRate || channels_ < 1 || channels_ > kMaxChannels)
    return true; // the caller refuses the format with its own reason
  startTimestamp_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  // Time stamps name samples exactly only in a time base that divides a sample (MP4, Ogg, Matroska with audio
  // time bases); milliseconds (ASF) or 90 kHz (raw AC-3) round them.
  exactStamps_ = stream->time_base.num == 1 && stream->time_base.den % rate_ == 0;
  // Frame 0 is the first sample decoded from the start; containers disagree on the time stamp it carries (a
  // start time, a preroll, an encoder delay), so it is read off the first frame.
  frames_ = INT64_MAX;
  positionKnown_ = false;
  DecodeMore();
  // A container with exact time stamps states its length exactly (MP4's edit list leaves out the encoder's delay
  // and padding); otherwise the length is counted by decoding.
  if (exactStamps_ && stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
    frames_ = av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate_});
  } else {
    std::vector<float> scratch(static_cast<size_t>(kCountChunkFrames) * channels_);
    int64_t counted = 0;
    for (int64_t got; (got = Read(scratch.data(), kCountChunkFrames)) > 0;) counted += got;
    frames_ = counted;
    if (!Seek(0)) return false;
  }
  return true;
}

AvDecoder::~AvDecoder() {
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  swr_free(&converter_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_); // leaves the custom I/O context to its owner
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

int64_t AvDecoder::FrameOf(int64_t timestamp) const {
  return av_rescale_q(timestamp - stampOrigin_, format_->streams[stream_]->time_base, AVRational{1, rate_});
}

int64_t AvDecoder::Read(float* interleaved, int64_t count) {
  int64_t done = 0;
  while (done < count && position_ < frames_) {
    const int64_t available =
        std::min(static_cast<int64_t>((pending_.size() - pendingRead_) / channels_), frames_ - position_);
    if (available <= 0) {
      if (!DecodeMore()) break;
      continue;
    }
    const int64_t take = std::min(count - done, available);
    const size_t samples = static_cast<size_t>(take * channels_);
    std::copy_n(pending_.data() + pendingRead_, samples, interleaved + done * channels_);
    pendingRead_ += samples;
    position_ += take;
    done += take;
  }
  return done;
}

bool AvDecoder::DecodeMore() {
  while (!ended_) {
    const int received = avcodec_receive_frame(codec_, frame_);
    if (received == 0) {
      if (TakeFrame()) return true;
      continue;
    }
    if (received != AVERROR(EAGAIN) || flushed_) {
      ended_ = true; // the end, or a decoding error, which ends the music there
      break;
    }
    if (av_read_frame(format_, packet_) < 0) {
      avcodec_send_packet(codec_, nullptr); // hand out what the decoder still holds
      flushed_ = true;
      continue;
    }
    // A damaged packet is skipped; the next one decodes again.
    if (packet_->stream_index == stream_) avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
  }
  return false;
}

bool AvDecoder::TakeFrame() {
  const int frames = frame_->nb_samples;
  if (frame_->sample_rate != rate_ || frame_->ch_layout.nb_channels != channels_) {
    av_frame_unref(frame_);
    ended_ = true; // a format that changes within the stream ends the music there
    return false;
  }
  if (!converter_ && (swr_alloc_set_opts2(&converter_, &frame_->ch_layout, AV_SAMPLE_FMT_FLT, rate_,
                                          &frame_->ch_layout, static_cast<AVSampleFormat>(frame_->format), rate_, 0,
                                          nullptr) < 0 ||
                      swr_init(converter_) < 0)) {
    swr_free(&converter_);
    av_frame_unref(frame_);
    ended_ = true;
    return false;
  }
  // Continuous decoding counts frames; only the first frame after a seek says by its time stamp where it is.
  if (!positionKnown_) {
    const int64_t stamp = frame_->best_effort_timestamp;
    if (stampOrigin_ == AV_NOPTS_VALUE) stampOrigin_ = stamp; // the very first frame, decoded at opening
    position_ = stamp != AV_NOPTS_VALUE && stampOrigin_ != AV_NOPTS_VALUE ? FrameOf(stamp) : skipTo_;
    positionKnown_ = true;
  }
  pending_.resize(static_cast<size_t>(frames) * channels_);
  pendingRead_ = 0;
  uint8_t* out = reinterpret_cast<uint8_t*>(pending_.data());
  const int converted =
      frames > 0 ? swr_convert(converter_, &out, frames, const_cast<const uint8_t**>(frame_->extended_data), frames)
                 : 0;
  av_frame_unref(frame_);
  pending_.resize(static_cast<size_t>(std::max(0, converted)) * channels_);
  // What lies before the seek target was decoded only to reach it.
  const int64_t drop = std::clamp<int64_t>(skipTo_ - position_, 0, std::max(0, converted));
  pendingRead_ = static_cast<size_t>(drop * channels_);
  position_ += drop;
  return pendingRead_ < pending_.size();
}

bool AvDecoder::Seek(int64_t frame) {
  if (frame < 0 || frame > frames_) return false;
  if (positionKnown_ && frame >= position_ && frame - position_ <= static_cast<int64_t>(kForwardDecodeSeconds * rate_)) {
    const int64_t ahead = frame - position_;
    const int64_t buffered = static_cast<int64_t>((pending_.size() - pendingRead_) / channels_);
    const int64_t skipped = std::min(ahead, buffered);
    pendingRead_ += static_cast<size_t>(skipped * channels_);
    position_ += skipped;
    skipTo_ = frame;
    if (position_ < frame) {
      pending_.clear();
      pendingRead_ = 0;
    }
    return true;
  }
  const AVStream* stream = format_->streams[stream_];
  // Without exact time stamps only the start is a known place: the target is decoded up to from there.
  const int64_t preroll = static_cast<int64_t>(kSeekPrerollSeconds * rate_);
  const int64_t from = exactStamps_ ? std::max<int64_t>(0, frame - preroll) : 0;
  const int64_t origin = stampOrigin_ != AV_NOPTS_VALUE ? stampOrigin_ : startTimestamp_;
  const int64_t timestamp = origin + av_rescale_q(from, AVRational{1, rate_}, stream->time_base);
  if (av_seek_frame(format_, stream_, timestamp, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(format_, stream_, origin, AVSEEK_FLAG_BACKWARD) < 0)
    return false;
  avcodec_flush_buffers(codec_);
  pending_.clear();
  pendingRead_ = 0;
  position_ = frame;
  positionKnown_ = false;
  skipTo_ = frame;
  flushed_ = false;
  ended_ = false;
  return true;
}
