#pragma once
// Captured frames encoded into a video file by the ffmpeg program, with the show's music muxed in.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

class CVideoCapture {
 public:
  ~CVideoCapture() { Close(); }

  // Names ending in .mp4, .mkv or .webm (any case) are videos; anything else is a folder of PNG frames.
  static bool IsVideoName(const std::string& name);
  // True when the ffmpeg program can be run; otherwise error says what to install.
  static bool EncoderAvailable(std::string& error);

  // Starts ffmpeg writing path from raw RGB frames of width x height at fps; the audio comes from musicWav when it
  // is not empty (silence pads it to the video's length). False with error set when ffmpeg cannot be started.
  bool Open(const std::string& path, int width, int height, double fps, const std::string& musicWav,
            std::string& error);
  // One frame of width x height x 3 bytes, rows top first.
  bool Write(const uint8_t* rgb, size_t size);
  // Ends the stream and waits for ffmpeg; true when it wrote the file.
  bool Close();
  bool IsOpen() const { return Pid > 0; }

 private:
  pid_t Pid = -1;
  int Pipe = -1;
};
