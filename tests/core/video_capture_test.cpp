#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "core/video_capture.h"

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

// Each frame comes with its sound, a tone for the first half second, then silence. The frames are large enough
// that the encoder reads several of them before it opens the sound, which must not stall the capture.
TEST(VideoCapture, FramesAndSoundBecomeAVideoOfTheFramesLength) {
  std::string error;
  if (!CVideoCapture::EncoderAvailable(error)) GTEST_SKIP() << error;
  if (!HaveProgram("ffprobe")) GTEST_SKIP() << "ffprobe is not installed";

  TempDir dir;
  constexpr int kWidth = 319, kHeight = 240, kRate = 44100, kFrameSound = kRate / 30;
  std::vector<float> sound(kFrameSound * 2);
  for (const char* name : {"show.mp4", "show.webm"}) {
    const std::string video = dir.File(name);
    CVideoCapture capture;
    ASSERT_TRUE(capture.Open(video, kWidth, kHeight, 30, kRate, 2, error)) << error;
    std::vector<uint8_t> frame(kWidth * kHeight * 4);
    for (int i = 0; i < 45; ++i) {
      std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(i * 5));
      for (size_t n = 0; n < sound.size(); ++n)
        sound[n] = i < 15 ? 0.3f * std::sin(static_cast<float>(i * kFrameSound * 2 + static_cast<int>(n)) * 0.05f) : 0;
      capture.QueueSound(sound.data(), sound.size());
      ASSERT_TRUE(capture.Write(frame.data(), frame.size()));
    }
    ASSERT_TRUE(capture.Close()) << name;
    const std::string probe =
        "ffprobe -v error -count_frames -show_entries stream=codec_type,width,nb_read_frames -of csv=p=0 ";
    std::string streams = Output(probe + video);
    EXPECT_NE(streams.find("video,320,45"), std::string::npos) << name << ": " << streams;
    EXPECT_NE(streams.find("audio"), std::string::npos) << name << ": " << streams;
    double duration = std::atof(Output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + video).c_str());
    EXPECT_NEAR(duration, 1.5, 0.1) << name;
  }
}
