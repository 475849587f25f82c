#include "platform/audio/audio_output.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "platform/audio/alsa_errors.h"
#include "platform/audio/bass.h"
#include "platform/audio/decoder.h"
#include "platform/audio/music_playback.h"

namespace {

constexpr const char* kSilentDriver = "dummy";
// About 23 ms at 44.1 kHz: short enough for the spectrum to follow the sound, long enough not to underrun.
constexpr Uint16 kBufferFrames = 1024;

} // namespace

std::unique_ptr<AudioOutput> AudioOutput::Open(int device, int rate, int* error) {
  if (device != -1 && device != 0 && device != 1) {
    *error = BASS_ERROR_DEVICE;
    return nullptr;
  }
  if (rate < 1 || rate > kMaxSampleRate) {
    *error = BASS_ERROR_FORMAT;
    return nullptr;
  }
  SilenceAlsaErrors();
  std::unique_ptr<AudioOutput> output(new AudioOutput());
  if ((device != 0 && output->StartOnSdlThread(nullptr, rate)) || output->StartOnSdlThread(kSilentDriver, rate)) {
    return output;
  }
  *error = BASS_ERROR_DRIVER;
  return nullptr;
}

// A driver that fails leaves its message in SDL's data for the calling thread, which SDL frees only for threads
// it made itself (it would outlive a thread of the caller's as a leak). The drivers are therefore tried on a thread
// of SDL's, so that whichever thread opens the sound keeps nothing of SDL's.
bool AudioOutput::StartOnSdlThread(const char* forcedDriver, int rate) {
  struct Call {
    AudioOutput* Output;
    const char* Driver;
    int Rate;
    bool Started;
  } call{this, forcedDriver, rate, false};
  auto run = [](void* data) -> int {
    Call& c = *static_cast<Call*>(data);
    c.Started = c.Output->Start(c.Driver, c.Rate);
    return 0;
  };
  SDL_Thread* thread = SDL_CreateThread(run, "vexa-sound-open", &call);
  if (!thread) return Start(forcedDriver, rate);
  SDL_WaitThread(thread, nullptr);
  return call.Started;
}

bool AudioOutput::Start(const char* forcedDriver, int rate) {
  if (forcedDriver) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forcedDriver, SDL_HINT_OVERRIDE);
  }
  const bool initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (forcedDriver) {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  }
  if (!initialised) {
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = 2;
  wanted.samples = kBufferFrames;
  wanted.callback = Fill;
  wanted.userdata = this;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  driver_ = SDL_GetCurrentAudioDriver();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

AudioOutput::~AudioOutput() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void AudioOutput::Add(MusicPlayback* playback) {
  SDL_LockAudioDevice(device_);
  playbacks_.push_back(playback);
  SDL_UnlockAudioDevice(device_);
}

void AudioOutput::Remove(MusicPlayback* playback) {
  SDL_LockAudioDevice(device_);
  playbacks_.erase(std::remove(playbacks_.begin(), playbacks_.end(), playback), playbacks_.end());
  SDL_UnlockAudioDevice(device_);
}

void SDLCALL AudioOutput::Fill(void* self, Uint8* stream, int length) {
  std::memset(stream, 0, static_cast<size_t>(length));
  const AudioOutput& output = *static_cast<AudioOutput*>(self);
  float* stereo = reinterpret_cast<float*>(stream);
  const int frames = length / static_cast<int>(2 * sizeof(float));
  for (MusicPlayback* playback : output.playbacks_) {
    playback->MixInto(stereo, frames);
  }
}
