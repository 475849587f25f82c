#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "audio_fixtures.h"
#include "core/video_capture.h"
#include "core/yuv_frame.h"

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

// BT.601 limited range, the values video tools give for these colours.
TEST(YuvFrame, SolidColoursGetTheirStandardValues) {
  struct Case {
    uint8_t B, G, R, Y, U, V;
  };
  const Case cases[] = {{0, 0, 0, 16, 128, 128},     {255, 255, 255, 235, 128, 128}, {0, 0, 255, 82, 90, 240},
                        {0, 255, 0, 144, 54, 34},     {255, 0, 0, 41, 240, 110},      {128, 128, 128, 126, 128, 128}};
  for (const Case& c : cases) {
    const uint8_t pixel[4] = {c.B, c.G, c.R, 0};
    std::vector<uint8_t> frame;
    for (int i = 0; i < 4; ++i) frame.insert(frame.end(), pixel, pixel + 4);
    std::vector<uint8_t> planes;
    ToYuv420(frame.data(), 8, 2, 2, planes);
    EXPECT_EQ(planes, (std::vector<uint8_t>{c.Y, c.Y, c.Y, c.Y, c.U, c.V})) << int(c.B) << "," << int(c.G) << "," << int(c.R);
  }
}

// A 3x1 frame whose rows are 16 bytes apart (the last 4 bytes are not pixels): the odd column and row are
// repeated out to 4x2, and each chroma sample is its own block's.
TEST(YuvFrame, OddSizesRepeatTheLastColumnAndRow) {
  const uint8_t frame[16] = {0, 0, 255, 0, 0, 0, 255, 0, 255, 0, 0, 0, 9, 9, 9, 9};
  std::vector<uint8_t> planes;
  ToYuv420(frame, 16, 3, 1, planes);
  ASSERT_EQ(planes.size(), YuvFrameBytes(3, 1));
  EXPECT_EQ(planes, (std::vector<uint8_t>{82, 82, 41, 41, 82, 82, 41, 41, 90, 240, 240, 110}));
}

// A black and white checker averages to grey chroma; luma keeps every pixel.
TEST(YuvFrame, ChromaIsTheMeanOfItsBlock) {
  const uint8_t frame[16] = {0, 0, 0, 0, 255, 255, 255, 0, 255, 255, 255, 0, 0, 0, 0, 0};
  std::vector<uint8_t> planes;
  ToYuv420(frame, 8, 2, 2, planes);
  EXPECT_EQ(planes, (std::vector<uint8_t>{16, 235, 235, 16, 128, 128}));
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
    ASSERT_TRUE(capture.Open(video, kWidth, kHeight, 30, kRate, 2, false, error)) << error;
    std::vector<uint8_t> frame(kWidth * kHeight * 4);
    for (int i = 0; i < 45; ++i) {
      std::fill(frame.begin(), frame.end(), static_cast<uint8_t>(i * 5));
      for (size_t n = 0; n < sound.size(); ++n)
        sound[n] = i < 15 ? 0.3f * std::sin(static_cast<float>(i * kFrameSound * 2 + static_cast<int>(n)) * 0.05f) : 0;
      capture.QueueSound(sound.data(), sound.size());
      ASSERT_TRUE(capture.WriteFrame(frame.data(), kWidth * 4));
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
