#pragma once
// Decoding through ffmpeg's libraries (libavformat, libavcodec): AAC and M4A, Opus, WMA, AC-3 and every other
// format they read that libsndfile does not recognise.
#include <vector>

#include "platform/audio/decoder.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

class AvDecoder : public Decoder {
public:
  // Null when the data holds no audio stream that can be decoded.
  static std::unique_ptr<AvDecoder> Open(std::unique_ptr<ByteSource> bytes);
  ~AvDecoder() override;
  AvDecoder(const AvDecoder&) = delete;
  AvDecoder& operator=(const AvDecoder&) = delete;

  int64_t Read(float* interleaved, int64_t count) override;
  bool Seek(int64_t frame) override;

private:
  AvDecoder() = default;
  bool OpenStream();
  // Decodes the next packets until some frames are pending; false at the end of the data.
  bool DecodeMore();
  // Converts a decoded frame to interleaved floats behind what is pending.
  bool TakeFrame();
  // The sample frame a decoded frame's time stamp names.
  int64_t FrameOf(int64_t timestamp) const;

  std::unique_ptr<ByteSource> bytes_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* converter_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int64_t startTimestamp_ = 0;  // the stream's start time, where a seek to frame 0 goes without stampOrigin_
  int64_t stampOrigin_ = INT64_MIN; // AV_NOPTS_VALUE until read: the time stamp of the first decoded frame
  std::vector<float> pending_; // decoded, not yet read
  size_t pendingRead_ = 0;     // samples of pending_ already read
  int64_t position_ = 0;       // the frame pending_[pendingRead_] belongs to
  int64_t skipTo_ = 0;         // after a seek: frames before this one are decoded and dropped
  bool positionKnown_ = true;  // false after a seek, until the first decoded frame's time stamp
  bool exactStamps_ = false;   // time stamps name single samples, so a container seek lands on a known frame
  bool flushed_ = false;       // the decoder was told that no packet follows
  bool ended_ = false;
};
