#pragma once
// The SDL audio device all streams play through: stereo float at the rate BASS_Init asked for, filled by a
// callback that mixes the registered streams.
#include <SDL_audio.h>

#include <memory>
#include <string>
#include <vector>

class MusicPlayback;

class AudioOutput {
public:
  // device: -1 or 1 the default output, falling back to SDL's silent "dummy" driver when it cannot be
  // opened; 0 the silent driver. Null with error set to a BASS_ERROR_* code on failure.
  static std::unique_ptr<AudioOutput> Open(int device, int rate, int* error);
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  int Rate() const { return obtained_.freq; }
  int BufferFrames() const { return obtained_.samples; }
  const char* DriverName() const { return driver_.c_str(); }

  void Add(MusicPlayback* playback);
  void Remove(MusicPlayback* playback);

private:
  AudioOutput() = default;
  // Start on a thread SDL makes and waits for, see there.
  bool StartOnSdlThread(const char* forcedDriver, int rate);
  bool Start(const char* forcedDriver, int rate);
  static void SDLCALL Fill(void* self, Uint8* stream, int length);

  SDL_AudioDeviceID device_ = 0;
  SDL_AudioSpec obtained_{};
  std::string driver_;
  std::vector<MusicPlayback*> playbacks_; // changed only with the device locked, read by Fill
};
