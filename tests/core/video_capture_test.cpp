#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/video_capture.h"

namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return out;
}

} // namespace

TEST(VideoCapture, RecognisesVideoNames) {
  EXPECT_TRUE(CVideoCapture::IsVideoName("show.mp4"));
  EXPECT_TRUE(CVideoCapture::IsVideoName("out/Show.MKV"));
  EXPECT_TRUE(CVideoCapture::IsVideoName("a.webm"));
  EXPECT_FALSE(CVideoCapture::IsVideoName("frames"));
  EXPECT_FALSE(CVideoCapture::IsVideoName("mp4"));
}

TEST(VideoCapture, FramesAndMusicBecomeAVideoOfTheFramesLength) {
  std::string error;
  if (!CVideoCapture::EncoderAvailable(error)) GTEST_SKIP() << error;
  if (Output("command -v ffprobe").empty()) GTEST_SKIP() << "ffprobe is not installed";

  const fs::path dir = fs::temp_directory_path() / ("vexa_video_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path wav = dir / "music.wav";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* out = sf_open(wav.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr);
  std::vector<float> samples(2 * 44100 / 2); // half a second: shorter than the video, padded with silence
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
  sf_write_float(out, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(out);

  for (const char* name : {"show.mp4", "show.webm"}) {
    const fs::path video = dir / name;
    CVideoCapture capture;
    ASSERT_TRUE(capture.Open(video.string(), 63, 48, 30, wav.string(), error)) << error;
    std::vector<uint8_t> frame(63 * 48 * 3);
    for (int i = 0; i < 45; ++i) {
      std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(i * 5));
      ASSERT_TRUE(capture.Write(frame.data(), frame.size()));
    }
    ASSERT_TRUE(capture.Close()) << name;
    const std::string probe =
        "ffprobe -v error -count_frames -show_entries stream=codec_type,width,nb_read_frames -of csv=p=0 ";
    std::string streams = Output(probe + video.string());
    EXPECT_NE(streams.find("video,64,45"), std::string::npos) << name << ": " << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << name << ": " << streams;
    double duration = std::atof(Output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + video.string()).c_str());
    EXPECT_NEAR(duration, 1.5, 0.1) << name;
  }
  fs::remove_all(dir);
}
