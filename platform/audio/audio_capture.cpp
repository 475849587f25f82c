/*
 * Records stereo sound through SDL and turns the latest kFftFrames frames into a spectrum. SDL
 * calls Receive on a thread of its own to fill a ring, and Analyse copies that ring in time order
 * before computing. Both use ring_ and written_, which the device lock protects, as SDL holds it
 * during the callback. An open capture also holds one count of SDL's audio subsystem, given back
 * by the destructor.
 */
#include "platform/audio/audio_capture.h"

#include <SDL.h>

#include <algorithm>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
// Small device buffers keep the time from sound to spectrum short: 256 frames are 5.8 ms at 44.1 kHz.
constexpr int kBufferFrames = 256;

bool StartSdlAudio(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  error = std::string("the sound system cannot be started: ") + SDL_GetError();
  return false;
}

} // namespace

std::vector<std::string> AudioCapture::DeviceNames(std::string& error) {
  std::vector<std::string> names;
  if (!StartSdlAudio(error)) return names;
  // SDL may answer -1 when it cannot count the devices; the loop then does nothing and the list is
  // empty.
  const int count = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < count; ++i)
    if (const char* name = SDL_GetAudioDeviceName(i, 1)) names.emplace_back(name);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  return names;
}

std::unique_ptr<AudioCapture> AudioCapture::Open(const std::string& device, std::string& error) {
  if (!StartSdlAudio(error)) return nullptr;
  std::unique_ptr<AudioCapture> capture(new AudioCapture());
  SDL_AudioSpec wanted{};
  wanted.freq = kRate;
  wanted.format = AUDIO_F32SYS;
  wanted.channels = kChannels;
  wanted.samples = kBufferFrames;
  wanted.callback = Receive;
  wanted.userdata = capture.get();
  // Filled before the device starts, so the callback finds a ring of full size and an early
  // analysis sees silence.
  capture->ring_.assign(static_cast<size_t>(kFftFrames) * kChannels, 0.0f);
  // SDL converts whatever the device delivers to this format, so the analysis always sees stereo floats.
  capture->device_ = SDL_OpenAudioDevice(device.empty() ? nullptr : device.c_str(), 1, &wanted, &capture->obtained_, 0);
  if (capture->device_ == 0) {
    error = "cannot record from " + (device.empty() ? std::string("the default capture device") : "'" + device + "'") +
            ": " + SDL_GetError();
    // The destructor skips its own call when device_ is 0, so the count is given back here.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  capture->driver_ = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  SDL_PauseAudioDevice(capture->device_, 0);
  return capture;
}

AudioCapture::~AudioCapture() {
  if (device_ != 0) {
    // Waits for a running callback to end, so Receive cannot touch the ring once the members are
    // destroyed.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

void SDLCALL AudioCapture::Receive(void* self, Uint8* stream, int length) {
  AudioCapture& capture = *static_cast<AudioCapture*>(self);
  const float* samples = reinterpret_cast<const float*>(stream);
  // The length is in bytes: 2048 bytes of stereo floats are 256 frames.
  const size_t frames = static_cast<size_t>(length) / (kChannels * sizeof(float));
  for (size_t i = 0; i < frames; ++i) {
    const size_t slot = (capture.written_ + i) % kFftFrames;
    capture.ring_[slot * kChannels] = samples[i * kChannels];
    capture.ring_[slot * kChannels + 1] = samples[i * kChannels + 1];
  }
  capture.written_ += frames;
}

void AudioCapture::Analyse(float magnitudes[kFftBins]) {
  float window[kFftFrames * kChannels];
  SDL_LockAudioDevice(device_);
  // Oldest first: the ring's next slot holds the oldest frame.
  const size_t oldest = written_ % kFftFrames;
  for (size_t i = 0; i < static_cast<size_t>(kFftFrames); ++i) {
    const size_t slot = (oldest + i) % kFftFrames;
    window[i * kChannels] = ring_[slot * kChannels];
    window[i * kChannels + 1] = ring_[slot * kChannels + 1];
  }
  // Released before the transform, so the callback waits only for the copy.
  SDL_UnlockAudioDevice(device_);
  spectrum_.Compute(window, kChannels, false, magnitudes);
}
