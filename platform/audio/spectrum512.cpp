/*
 * Averages the channels to mono, optionally applies a Hann window, and turns the real FFT's bins
 * into scaled magnitudes. Compute overwrites member buffers, so one instance cannot serve two
 * threads at once.
 */
#include "platform/audio/spectrum512.h"

#include <cmath>

Spectrum512::Spectrum512() : config_(kiss_fftr_alloc(kFftFrames, 0, nullptr, nullptr)) {
  for (int n = 0; n < kFftFrames; ++n) {
    hann_[n] = 0.5f * (1.0f - std::cos(2.0f * static_cast<float>(M_PI) * n / (kFftFrames - 1)));
  }
}

Spectrum512::~Spectrum512() { kiss_fftr_free(config_); }

void Spectrum512::Compute(const float* interleaved, int channels, bool hannWindow, float* magnitudes) {
  for (int n = 0; n < kFftFrames; ++n) {
    float sum = 0.0f;
    for (int c = 0; c < channels; ++c) {
      sum += interleaved[n * channels + c];
    }
    mono_[n] = sum / static_cast<float>(channels);
    if (hannWindow) {
      mono_[n] *= hann_[n];
    }
  }
  // Fills 257 bins, Nyquist included; the loop below leaves the last one out.
  kiss_fftr(config_, mono_, bins_);
  for (int k = 0; k < kFftBins; ++k) {
    magnitudes[k] = std::hypot(bins_[k].r, bins_[k].i) * kFftBinScale;
  }
}
