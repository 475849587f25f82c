#pragma once
// Captured frames encoded into a video file by the ffmpeg program, with the show's music muxed in.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CVideoCapture {
 public:
  ~CVideoCapture() { Close(); }

  // Names ending in .mp4, .mkv or .webm (any case) are videos; anything else is a folder of PNG frames.
  static bool IsVideoName(const std::string& name);
  // Names ending in .mkv (any case): Matroska, the container a video written losslessly needs.
  static bool IsMatroskaName(const std::string& name);
  // True when the ffmpeg program can be run; otherwise error says what to install.
  static bool EncoderAvailable(std::string& error);

  // Starts ffmpeg writing path from raw 32-bit frames of width x height at fps and, when soundRate is not 0, a sound
  // track of interleaved float samples at that rate and channel count. Lossless: FFV1 with the samples as they
  // are, in Matroska, whatever the name says. False with error set when ffmpeg cannot be started.
  bool Open(const std::string& path, int width, int height, double fps, int soundRate, int soundChannels,
            bool lossless, std::string& error);
  // The sound under the next frame, sent to the encoder along with it.
  void QueueSound(const float* interleaved, size_t samples);
  // The next frame: width x height pixels of 4 bytes, B, G, R and an unused one, as a 32-bit back buffer holds
  // them in memory, rows top first and pitch bytes apart. It may be written on a thread of its own, never at the
  // same time as the other calls.
  bool WriteFrame(const uint8_t* pixels, ptrdiff_t pitch);
  // Ends the stream and waits for ffmpeg; true when it wrote the file.
  bool Close();
  bool IsOpen() const { return Pid > 0; }

 private:
  // Sends bytes of the frames, feeding the sound beside them.
  bool Write(const uint8_t* bytes, size_t size);
  // Writes to the pipe as much as it takes now, without waiting; false when the encoder has gone.
  bool SendSome(int pipe, const uint8_t*& data, size_t& size);

  pid_t Pid = -1;
  int Pipe = -1;
  int SoundPipe = -1;
  int Width = 0, Height = 0;
  std::vector<uint8_t> Frame; // the frame being sent, converted
  std::vector<uint8_t> Sound; // queued sound bytes the encoder has not taken yet
};
