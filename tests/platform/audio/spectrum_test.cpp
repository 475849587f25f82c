// The 256 magnitudes the engine reads each frame: scale, DC, channel averaging, window.
#include <gtest/gtest.h>

#include <map>

#include "audio_fixtures.h"

namespace {

// Writes known signals to float WAV files, opens them as streams and compares the 256 magnitudes
// read back with the bins worked out by hand. A SpectrumCase holds a generator and its non-silent
// bins; OpenSignal turns the generator into a stream and ExpectSpectrum judges the result. The
// scale test reads at a fixed time and again from the playing stream, and both must agree. The
// other tests cover the windowed request and the refused request codes.
constexpr float kSilentBin = 1e-4f;

struct SpectrumCase {
  const char* name;
  int channels;
  Signal signal;
  std::map<int, float> expectedBins; // every other bin is silent
};

// A one-second float WAV of the signal, opened as a stream.
HSTREAM OpenSignal(const TempDir& dir, int channels, const Signal& signal) {
  const std::string path = dir.File("signal.wav");
  WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 44100, channels, 44100, signal);
  return BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_PRESCAN);
}

void ExpectSpectrum(const float* magnitudes, const std::map<int, float>& expectedBins) {
  // A bin missing from the map must stay below kSilentBin, so energy leaking into a neighbour
  // fails the case as surely as a wrong peak does.
  for (int k = 0; k < 256; ++k) {
    const auto expected = expectedBins.find(k);
    if (expected != expectedBins.end()) {
      EXPECT_NEAR(magnitudes[k], expected->second, 1e-4f) << "bin " << k;
    } else {
      EXPECT_LT(magnitudes[k], kSilentBin) << "bin " << k;
    }
  }
}

TEST(Spectrum, MagnitudesAreScaledSoThatFullScaleStaysWithinOne) {
  // A full-scale sine gives 0.5 because half its energy lies in the mirrored bin, while DC has no
  // mirror and gives 1. Averaging halves a signal present in one channel: the left sine drops to
  // 0.25 and the right DC of 0.5 to 0.25.
  const SpectrumCase cases[] = {
      {"full-scale sine on bin 32", 1, [](int64_t n, int) { return SineOnBin(32, n); }, {{32, 0.5f}}},
      {"full-scale DC", 1, [](int64_t, int) { return 1.0f; }, {{0, 1.0f}}},
      {"stereo is averaged: left sine on bin 32, right DC 0.5",
       2,
       [](int64_t n, int channel) { return channel == 0 ? SineOnBin(32, n) : 0.5f; },
       {{32, 0.25f}, {0, 0.25f}}},
      {"opposite channels cancel",
       2,
       [](int64_t n, int channel) { return (channel ? -1.0f : 1.0f) * SineOnBin(7, n); },
       {}},
  };
  BassSession session;
  for (const SpectrumCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const HSTREAM stream = OpenSignal(dir, c.channels, c.signal);
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();

    float atTime[256];
    // The count is in bytes of 16-bit samples although the file holds floats: 512 frames x 2
    // channels x 2 bytes = 2048 for stereo.
    EXPECT_EQ(BASS_ChannelGetDataAtSeconds(stream, 0.25, atTime), 512u * c.channels * 2);
    ExpectSpectrum(atTime, c.expectedBins);

    // The same values from the playing stream, whatever position it has reached: the signals are periodic.
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    float playing[256];
    EXPECT_EQ(BASS_ChannelGetData(stream, playing, kEngineFftRequest), 512u * c.channels * 2);
    ExpectSpectrum(playing, c.expectedBins);
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

TEST(Spectrum, WithoutNoWindowFlagAHannWindowSpreadsASineOverThreeBins) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = OpenSignal(dir, 1, [](int64_t n, int) { return SineOnBin(32, n); });
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  float magnitudes[256];
  ASSERT_EQ(BASS_ChannelGetData(stream, magnitudes, BASS_DATA_FFT512), 1024u);
  // A Hann window halves the peak, 0.5 to 0.25, and puts half of that, 0.125, in each neighbouring
  // bin.
  EXPECT_NEAR(magnitudes[32], 0.2495f, 1e-3f);
  EXPECT_NEAR(magnitudes[31], 0.125f, 1e-3f);
  EXPECT_NEAR(magnitudes[33], 0.125f, 1e-3f);
  EXPECT_LT(magnitudes[40], 1e-3f);
}

TEST(Spectrum, OtherDataRequestsAreRefused) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = OpenSignal(dir, 1, [](int64_t, int) { return 0.0f; });
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  float buffer[4096];
  // 2.4's FFT512 value (a 1024-point FFT in 2.1), individual channels, raw sample data.
  for (DWORD length : {0x80000001u, BASS_DATA_FFT512 | 0x10u, 4096u}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(BASS_ChannelGetData(stream, buffer, length), 0xFFFFFFFFu);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
  }
}

} // namespace
