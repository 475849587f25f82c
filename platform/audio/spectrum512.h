#pragma once
// The 256 magnitudes of a 512-sample FFT, as BASS_ChannelGetData returns them.
#include <kissfft/kiss_fftr.h>

constexpr int kFftFrames = 512;
constexpr int kFftBins = kFftFrames / 2; // bin 0 is DC; the Nyquist bin is not returned

// |X_k| / 512. The scale is not documented; this one keeps every input inside the documented 0..1 range:
// full-scale DC reads 1.0 in bin 0, a full-scale sine centred on a bin reads 0.5 there.
constexpr float kFftBinScale = 1.0f / kFftFrames;

class Spectrum512 {
public:
  Spectrum512();
  ~Spectrum512();
  Spectrum512(const Spectrum512&) = delete;
  Spectrum512& operator=(const Spectrum512&) = delete;

  // interleaved: 512 frames of `channels` samples, averaged to one signal before the FFT.
  void Compute(const float* interleaved, int channels, bool hannWindow, float* magnitudes);

private:
  kiss_fftr_cfg config_;
  float hann_[kFftFrames]; // the window, computed once
  float mono_[kFftFrames];
  kiss_fft_cpx bins_[kFftBins + 1];
};
