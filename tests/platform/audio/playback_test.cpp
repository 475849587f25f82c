// Playing on the silent output: the position advances with what the device consumes, the spectrum follows it,
// and a stream that is not playing reads as silence.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio_fixtures.h"

namespace {

// Opens a stereo 16-bit sine on bin 20, with amplitude 0.5. The bin is counted in samples, so it
// is the same at every rate. The result is 0 when opening fails, which callers check.
HSTREAM OpenSine(const TempDir& dir, int rate, int64_t frames) {
  const std::string path = dir.File("sine.wav");
  WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, 2, frames,
             [](int64_t n, int) { return SineOnBin(20, n, 0.5f); });
  return BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_PRESCAN);
}

// Fills a buffer with a value no analysis produces, to see what a call writes.
void Poison(float* magnitudes) { std::fill(magnitudes, magnitudes + 256, 7.0f); }

void ExpectSilence(const float* magnitudes) {
  for (int k = 0; k < 256; ++k) {
    // Compared exactly, since silence must be written as zeros and not as small values.
    ASSERT_EQ(magnitudes[k], 0.0f) << "bin " << k;
  }
}

TEST(Playback, PlayingAdvancesThePositionUntilTheEnd) {
  BassSession session;
  TempDir dir;
  // 8820 frames, 0.2 s: short enough to play to the end within the test.
  const HSTREAM stream = OpenSine(dir, 44100, 44100 / 5);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
  EXPECT_EQ(BASS_ChannelGetPosition(stream), 0u);

  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_PLAYING);
  EXPECT_TRUE(EventuallyTrue([&] { return BASS_ChannelGetPosition(stream) > 0; }));
  EXPECT_TRUE(EventuallyTrue([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
  // At the end the position rests on the full length, 8820 * 4 = 35280 bytes, and does not return
  // to 0.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), BASS_StreamGetLength(stream));
}

TEST(Playback, AStreamThatIsNotPlayingReadsAsSilenceAndFails) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = OpenSine(dir, 44100, 44100 / 5);
  ASSERT_NE(stream, 0u);
  float magnitudes[256];

  // The failing call must still clear the buffer. Without the 7.0 in every bin, leftover zeros
  // could pass for its work.
  Poison(magnitudes);
  EXPECT_EQ(BASS_ChannelGetData(stream, magnitudes, kEngineFftRequest), kFailedDword) << "before play";
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
  ExpectSilence(magnitudes);

  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  // 512 frames * 2 channels * 2 bytes. The data must be there directly after the start, with no
  // wait for the device.
  EXPECT_EQ(BASS_ChannelGetData(stream, magnitudes, kEngineFftRequest), 2048u) << "playing";
  EXPECT_EQ(LoudestBin(magnitudes), 20);

  ASSERT_TRUE(EventuallyTrue([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
  // The buffer still holds the spectrum from playing, so it is filled again before the same check
  // after the end.
  Poison(magnitudes);
  EXPECT_EQ(BASS_ChannelGetData(stream, magnitudes, kEngineFftRequest), kFailedDword) << "after the end";
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
  ExpectSilence(magnitudes);
}

// The engine's start: seek by seconds, play from there, and read the spectrum of what is heard.
TEST(Playback, SpectrumAfterSeekingTo30SecondsIsThatOfTheMusicAt30Seconds) {
  // A low rate and one channel keep 40 s of sound down to 320000 samples.
  constexpr int kRate = 8000;
  constexpr int64_t kSwitchFrame = 30 * kRate;
  BassSession session;
  TempDir dir;
  const std::string path = dir.File("two-tones.wav");
  // Bin 10 for the first 30 seconds, bin 40 after.
  WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 40 * kRate,
             [](int64_t n, int) { return SineOnBin(n < kSwitchFrame ? 10 : 40, n, 0.5f); });
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_PRESCAN);
  ASSERT_NE(stream, 0u);

  float magnitudes[256];
  // Mono makes it 512 * 2 = 1024 bytes. The window starts at frame 236000 and ends at 236511, well
  // before the switch at 240000, so it holds only the first tone.
  EXPECT_EQ(BASS_ChannelGetDataAtSeconds(stream, 29.5, magnitudes), 1024u);
  EXPECT_EQ(LoudestBin(magnitudes), 10);
  // Exactly from the switch on: one sample early would leak bin 10 into the analysis.
  EXPECT_EQ(BASS_ChannelGetDataAtSeconds(stream, 30.0, magnitudes), 1024u);
  // The magnitude is half the amplitude, so a sine of 0.5 gives 0.25 on its bin.
  EXPECT_NEAR(magnitudes[40], 0.25f, 1e-3f);
  EXPECT_LT(magnitudes[10], 1e-3f);

  const QWORD at30 = BASS_ChannelSeconds2Bytes(stream, 30.0f);
  // 30 * 8000 frames of 2 bytes are 480000 bytes.
  EXPECT_EQ(at30, static_cast<QWORD>(kSwitchFrame) * 2);
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, at30));
  EXPECT_EQ(BASS_ChannelGetPosition(stream), at30);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  EXPECT_EQ(BASS_ChannelGetData(stream, magnitudes, kEngineFftRequest), 1024u);
  EXPECT_EQ(LoudestBin(magnitudes), 40);
  EXPECT_LT(magnitudes[10], 1e-3f);
  // Not an exact match, because the device may already have consumed some frames since the start.
  EXPECT_GE(BASS_ChannelGetPosition(stream), at30);
}

TEST(Playback, PlayWithRestartStartsAgainFromTheBeginning) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = OpenSine(dir, 8000, 10 * 8000);
  ASSERT_NE(stream, 0u);
  // 9 of the 10 seconds: 72000 frames, 288000 bytes. Ignoring the restart flag would leave the
  // position at or beyond this.
  const QWORD nearTheEnd = BASS_ChannelSeconds2Bytes(stream, 9.0f);
  ASSERT_TRUE(BASS_ChannelSetPosition(stream, nearTheEnd));
  ASSERT_TRUE(BASS_ChannelPlay(stream, TRUE));
  EXPECT_LT(BASS_ChannelGetPosition(stream), nearTheEnd);
}

TEST(Playback, APausedStreamHoldsItsPositionAndResumesFromIt) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = OpenSine(dir, 44100, 10 * 44100);
  ASSERT_NE(stream, 0u);
  EXPECT_FALSE(BASS_ChannelPause(stream)) << "not playing";
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  // Waits for real progress, so that the held position is not simply the beginning.
  ASSERT_TRUE(EventuallyTrue([&] { return BASS_ChannelGetPosition(stream) > 0; }));
  ASSERT_TRUE(BASS_ChannelPause(stream));
  // A paused stream reports the same state as a stopped one; only its position tells them apart.
  EXPECT_EQ(BASS_ChannelIsActive(stream), BASS_ACTIVE_STOPPED);
  const QWORD held = BASS_ChannelGetPosition(stream);
  // A stream still running would move on by about 4410 frames in this time.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(BASS_ChannelGetPosition(stream), held);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  EXPECT_TRUE(EventuallyTrue([&] { return BASS_ChannelGetPosition(stream) > held; }));
  EXPECT_LT(BASS_ChannelGetPosition(stream), BASS_ChannelSeconds2Bytes(stream, 5.0f)) << "resumed, not restarted";
}

TEST(Playback, StreamsAtOtherRatesAreResampledAndStillEnd) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = OpenSine(dir, 22050, 22050 / 5);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  EXPECT_TRUE(EventuallyTrue([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
  // The output runs at 44100, twice this rate, but the position counts bytes of the stream itself
  // and so still ends on its length.
  EXPECT_EQ(BASS_ChannelGetPosition(stream), BASS_StreamGetLength(stream));
}

TEST(Playback, WithoutAUsableSoundDeviceTheSilentDriverIsUsed) {
  const char* previous = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer that getenv returned.
  const std::string saved = previous ? previous : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    BassSession session(1); // the device the engine asks for
    ASSERT_TRUE(session.Started());
    // "dummy" is SDL's driver without sound, chosen here after the requested one could not be
    // opened.
    EXPECT_STREQ(BASS_GetOutputDriver(), "dummy");
    TempDir dir;
    const HSTREAM stream = OpenSine(dir, 44100, 44100 / 10);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
    EXPECT_TRUE(EventuallyTrue([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
  }
  if (previous) {
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  } else {
    // A variable that was not set is removed again, since an empty value is not the same as none.
    unsetenv("SDL_AUDIODRIVER");
  }
  // The session has ended with its scope, and no driver is reported without one.
  EXPECT_EQ(BASS_GetOutputDriver(), nullptr);
}

} // namespace
