/*
 * Checks how raw FFT magnitudes become 256 smoothed spectrum values and six band levels. Most
 * tests call ApplySpectrum on hand-made arrays and pass the same spectrum and bands again where
 * decay matters, because each refresh starts from the values the last one left. The music test
 * goes the whole way: it writes a WAV file, opens it with LoadMusic and lets RefreshSpectrum fill
 * the arrays from the decoded sound.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "audio_fixtures.h"
#include "core/music.h"

namespace {

struct Analysis {
  float Spectrum[256] = {};
  float Bands[6] = {};
};

} // namespace

TEST(Spectrum, LoudBinAttacksAtOnceAndReleasesByFourHundredthsPerRefresh) {
  Analysis a;
  float raw[256] = {};
  raw[11] = 1.0f; // feeds spectrum value 10 (bin 0 is skipped)
  // The gain for value 10 is (0.27 * 10 + 1.1) * 1.4 = 5.32, so a magnitude of 1 runs into the
  // cap. Value 10 lies in band 1's window, and band 0 covers the whole spectrum.
  ApplySpectrum(raw, a.Spectrum, a.Bands);
  EXPECT_FLOAT_EQ(a.Spectrum[10], 1.0f) << "clamped to 1";
  EXPECT_FLOAT_EQ(a.Bands[0], 1.0f);
  EXPECT_FLOAT_EQ(a.Bands[1], 1.0f);
  for (int k = 2; k <= 5; ++k) EXPECT_FLOAT_EQ(a.Bands[k], 0.0f) << k;

  const float silence[256] = {};
  for (float expected : {0.96f, 0.92f, 0.88f}) {
    ApplySpectrum(silence, a.Spectrum, a.Bands);
    EXPECT_NEAR(a.Bands[0], expected, 1e-6);
    EXPECT_NEAR(a.Bands[1], expected, 1e-6);
  }
  // The level stands at 0.88 here. Thirty more steps of 0.04 would take off 1.2, so this also
  // proves that it stops at 0 and does not turn negative.
  for (int i = 0; i < 30; ++i) ApplySpectrum(silence, a.Spectrum, a.Bands);
  EXPECT_EQ(a.Bands[0], 0.0f) << "decays to 0 and stays there";
}

TEST(Spectrum, HigherBinsAreBoostedAndBandsCoverTheirWindows) {
  struct Case {
    int Index;     // spectrum value that receives the signal
    float Raw;     // magnitude of FFT bin Index + 1
    int Band;      // the band whose window holds it
  } cases[] = {{0, 0.1f, 1}, {50, 0.01f, 1}, {51, 0.01f, 2}, {153, 0.01f, 4}, {204, 0.005f, 5}, {254, 0.001f, 5}};
  for (const Case& c : cases) {
    // Fresh arrays for each case, or the slow release of the previous signal would still show in
    // its band.
    Analysis a;
    float raw[256] = {};
    raw[c.Index + 1] = c.Raw;
    ApplySpectrum(raw, a.Spectrum, a.Bands);
    // The magnitudes stay small enough for the gain to show below the cap: value 153 gives (0.27 *
    // 153 + 1.1) * 0.01 * 1.4, about 0.594.
    const float expected = std::min(1.0f, (0.27f * c.Index + 1.1f) * c.Raw * 1.4f);
    EXPECT_FLOAT_EQ(a.Spectrum[c.Index], expected) << c.Index;
    EXPECT_FLOAT_EQ(a.Bands[0], expected) << c.Index;
    for (int k = 1; k <= 5; ++k) EXPECT_FLOAT_EQ(a.Bands[k], k == c.Band ? expected : 0.0f) << c.Index << " band " << k;
  }
}

TEST(Spectrum, LastValueHasNoBinAndOnlyDecays) {
  Analysis a;
  // Value i reads bin i + 1, so value 255 would need bin 256, one past the end of raw.
  a.Spectrum[255] = 0.5f;
  float raw[256];
  std::fill(raw, raw + 256, 0.0f);
  ApplySpectrum(raw, a.Spectrum, a.Bands);
  EXPECT_FLOAT_EQ(a.Spectrum[255], 0.46f);
  EXPECT_FLOAT_EQ(a.Bands[0], 0.46f) << "value 255 counts only towards the overall band";
  EXPECT_FLOAT_EQ(a.Bands[5], 0.0f);
}

TEST(Music, FixedClockAnalysesTheDecodedMusicEverySecondFrame) {
  TempDir dir;
  const std::string wav = dir.File("music.wav");
  // Silence for a second, then a tone on FFT bin 20 (20 * 44100 / 512 Hz).
  ASSERT_NO_FATAL_FAILURE(WriteSound(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 2 * 44100,
                                     [](int64_t n, int) { return n < 44100 ? 0.0f : SineOnBin(20, n, 0.5f); }));

  ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr) || BASS_ErrorGetCode() == BASS_ERROR_ALREADY);
  EXPECT_EQ(LoadMusic("no/such/music.ogg"), 0u);
  DWORD music = LoadMusic(wav.c_str());
  ASSERT_NE(music, 0u);

  Analysis a;
  for (int frame = 0; frame < 4; ++frame) RefreshSpectrum(music, 0.5, true, a.Spectrum, a.Bands);
  EXPECT_EQ(a.Bands[0], 0.0f) << "silence at 0.5 s";
  // Only every second call analyses, so two calls at the new time are needed to be sure that one
  // of them does.
  RefreshSpectrum(music, 1.5, true, a.Spectrum, a.Bands);
  RefreshSpectrum(music, 1.5, true, a.Spectrum, a.Bands);
  EXPECT_GT(a.Spectrum[19], 0.9f) << "the tone at 1.5 s, bin 20";
  EXPECT_FLOAT_EQ(a.Bands[1], a.Spectrum[19]);
  EXPECT_LT(a.Spectrum[100], 0.05f);

  FreeMusic(music);
  BASS_Free();
}
