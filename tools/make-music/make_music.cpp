// vexa-make-music FILE [SECONDS]: writes the bundled show's soundtrack, a 120 beats-per-minute loop of kick,
// hi-hat, bass and a chord pad, so that the show has music of its own whose bands pulse visibly.
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr double kBeat = 0.5; // seconds
constexpr double kTwoPi = 6.283185307179586;

double Note(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

// A deterministic noise source, so the file is the same on every run.
double Noise(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vexa-make-music FILE.ogg|FILE.wav [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 24.0;
  if (!(seconds > 0 && seconds <= 600)) {
    std::fprintf(stderr, "vexa-make-music: SECONDS must be between 0 and 600\n");
    return 2;
  }
  const int bass[8] = {-24, -24, -17, -17, -21, -21, -19, -19}; // A1 A1 E2 E2 C2 C2 D2 D2, a bar of two beats each
  const int chords[4][3] = {{0, 3, 7}, {-5, -1, 2}, {-9, -5, -2}, {-7, -3, 0}};

  const size_t frames = static_cast<size_t>(seconds * kRate);
  std::vector<float> samples(frames * 2);
  uint32_t noise = 12345;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int beat = static_cast<int>(t / kBeat);
    const double inBeat = t - beat * kBeat;
    // Kick: a falling sine with a fast decay on every beat.
    const double kickPhase = kTwoPi * (45.0 * inBeat + 60.0 * (1.0 - std::exp(-inBeat * 30.0)) / 30.0);
    double left = 0.8 * std::sin(kickPhase) * std::exp(-inBeat * 9.0);
    // Hi-hat: noise bursts on the off-beats.
    const double offBeat = inBeat - kBeat / 2;
    double hat = offBeat >= 0 ? 0.25 * Noise(noise) * std::exp(-offBeat * 40.0) : 0.0;
    // Bass and pad follow the bar.
    const int bar = (beat / 2) % 8;
    double sound = 0.3 * std::sin(kTwoPi * Note(bass[bar]) * t) * std::exp(-inBeat * 2.0);
    const int* chord = chords[(beat / 8) % 4];
    for (int k = 0; k < 3; ++k) sound += 0.06 * std::sin(kTwoPi * Note(chord[k]) * t);
    left += sound;
    const double fade = std::min(1.0, std::min(t, seconds - t) / 0.5);
    samples[2 * i] = static_cast<float>((left + hat * 0.6) * fade * 0.7);
    samples[2 * i + 1] = static_cast<float>((left + hat) * fade * 0.7);
  }

  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  const std::string name = argv[1];
  const bool wav = name.size() > 4 && name.compare(name.size() - 4, 4, ".wav") == 0;
  info.format = wav ? SF_FORMAT_WAV | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(argv[1], SFM_WRITE, &info);
  if (!file) {
    std::fprintf(stderr, "vexa-make-music: %s\n", sf_strerror(nullptr));
    return 1;
  }
  if (!wav) {
    double quality = 0.3;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  sf_write_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  return 0;
}
