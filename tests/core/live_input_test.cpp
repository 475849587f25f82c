// The spectrum from a live input: a tone played into a real capture path (a PulseAudio null sink, recorded from
// its monitor through SDL) gives the bands that the same tone in a music file gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio_fixtures.h"
#include "core/layer_manager.h"
#include "demo_fixture.h"
#include "core/music.h"
#include "platform/audio/audio_capture.h"
#include "tests/support/null_sink_server.h"

namespace {

constexpr int kRate = 44100;
constexpr int kRefreshes = 12;        // enough for the attack to settle on the tone
constexpr float kBandTolerance = 1e-3f; // measured: bands 0-2 agree to the bit, 3-5 (near silence) within 3e-7

// Two tones on FFT bins 23 and 70: they land in bands 1 and 2, and both in band 0.
float Tones(int64_t frame, int) { return SineOnBin(23, frame, 0.2f) + SineOnBin(70, frame, 0.4f); }

TEST(LiveInput, AToneGivesTheBandsTheSameToneInAMusicFileGives) {
  if (!NullSinkServer::Installed()) GTEST_SKIP() << "pulseaudio is not installed (scripts/install-deps)";
  TempDir dir;
  const std::string file = dir.File("tones.wav");
  WriteSound(file, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 6 * kRate, Tones);

  float fileSpectrum[256] = {}, fileBands[6] = {};
  {
    BassSession session;
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, file.c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    float raw[256];
    for (int i = 0; i < kRefreshes; ++i) {
      ASSERT_NE(BASS_ChannelGetDataAtSeconds(stream, 1.0 + i / 30.0, raw), kFailedDword);
      ApplySpectrum(raw, fileSpectrum, fileBands);
    }
  }

  NullSinkServer server;
  ASSERT_TRUE(server.Ready());
  // The tone plays before SDL records: SDL 2.26 loses a PulseAudio operation for every change of a sink it sees
  // while it runs (the sink starting to play is one), which the leak checker would count against the test.
  server.Play(file);
  ASSERT_TRUE(server.WaitUntilPlaying());
  std::string error;
  const std::vector<std::string> devices = AudioCapture::DeviceNames(error);
  EXPECT_NE(std::find(devices.begin(), devices.end(), NullSinkServer::kCaptureDevice), devices.end()) << error;
  std::unique_ptr<AudioCapture> input = AudioCapture::Open(NullSinkServer::kCaptureDevice, error);
  ASSERT_NE(input, nullptr) << error;
  EXPECT_STREQ(input->DriverName(), "pulseaudio");
  float raw[256];
  ASSERT_TRUE(EventuallyTrue([&] {
    input->Analyse(raw);
    return raw[70] > 0.1f;
  })) << "the tone reaches the capture";
  float liveSpectrum[256] = {}, liveBands[6] = {};
  for (int i = 0; i < kRefreshes; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
    input->Analyse(raw);
    ApplySpectrum(raw, liveSpectrum, liveBands);
  }
  for (int band = 0; band < 6; ++band) EXPECT_NEAR(liveBands[band], fileBands[band], kBandTolerance) << "band " << band;
  EXPECT_GT(fileBands[1], 0.2f) << "the low tone shows";
  EXPECT_GT(fileBands[2], 0.2f) << "the high tone shows";
}

class LiveInputShow : public DemoTest {};

// --audio-in: the show's bands follow the capture device, and the music the script loads stays silent.
TEST_F(LiveInputShow, TheBandsFollowTheInputAndTheMusicDoesNotPlay) {
  if (!NullSinkServer::Installed()) GTEST_SKIP() << "pulseaudio is not installed (scripts/install-deps)";
  WriteSound((Root / "tones.wav").string(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 6 * kRate, Tones);
  NullSinkServer server;
  ASSERT_TRUE(server.Ready());
  server.Play((Root / "tones.wav").string());
  ASSERT_TRUE(server.WaitUntilPlaying());
  g_Run.AudioIn = true;
  g_Run.AudioInDevice = NullSinkServer::kCaptureDevice;
  Run("CInit(10, 0, 0, false)\nCLoadMusic('tones.wav')\n");
  Demo.Start();
  ASSERT_NE(Demo.Music, 0u) << Log();
  ASSERT_NE(Demo.LiveInput, nullptr) << Log();
  EXPECT_NE(Log().find("Live input: vexa_in (pulseaudio, 44100 Hz)"), std::string::npos) << Log();
  ASSERT_TRUE(EventuallyTrue([&] {
    Demo.Update();
    return Demo.Layers->Bands[1] > 0.2f && Demo.Layers->Bands[2] > 0.2f;
  })) << "the input's two tones reach their bands";
  EXPECT_EQ(BASS_ChannelIsActive(Demo.Music), BASS_ACTIVE_STOPPED) << "the music is not played";
  Demo.SetPaused(true);
  Demo.SetPaused(false);
  Demo.Seek(1);
  EXPECT_EQ(BASS_ChannelIsActive(Demo.Music), BASS_ACTIVE_STOPPED) << "nor after a pause or a seek";
}

} // namespace
