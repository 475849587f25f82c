#pragma once
// A live input through SDL's audio capture: the latest samples of a capture device (a sound card's input, a
// mixer, a monitor of an output), analysed like a music stream's.
#include <SDL_audio.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/spectrum512.h"

class AudioCapture {
 public:
  // The capture devices of SDL's audio driver; empty with the reason when the driver cannot be started.
  static std::vector<std::string> DeviceNames(std::string& error);
  // Records from the named device (empty: the driver's default). Null with the reason when it cannot be opened.
  static std::unique_ptr<AudioCapture> Open(const std::string& device, std::string& error);
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // The 256 magnitudes of the 512 frames captured last, as BASS_ChannelGetData gives them for a playing stream
  // with BASS_DATA_FFT512 | BASS_DATA_FFT_NOWINDOW: channels averaged, |X| / 512.
  void Analyse(float magnitudes[kFftBins]);
  int Rate() const { return obtained_.freq; }
  int BufferFrames() const { return obtained_.samples; }
  const char* DriverName() const { return driver_.c_str(); }

 private:
  AudioCapture() = default;
  static void SDLCALL Receive(void* self, Uint8* stream, int length);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  std::string driver_;
  std::vector<float> ring_; // the latest kFftFrames frames, interleaved, written by Receive with the device locked
  size_t written_ = 0;      // frames written since the start; the ring holds the last kFftFrames of them
  Spectrum512 spectrum_;
};
