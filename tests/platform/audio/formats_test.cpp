// Every format a show's music may come in opens, reports its exact length, seeks to the exact sample and gives the
// same spectrum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <fstream>

#include "audio_fixtures.h"
#include "platform/audio/sound_format.h"

namespace {

constexpr int kRate = 44100;
constexpr int64_t kFrames = 2 * kRate;
constexpr int64_t kSeekFrame = kRate; // 1 s
constexpr int kCompared = 8192;       // samples compared after the seek

// Frequencies that make a one-sample shift obvious: it changes the left channel by up to 0.42.
float TestSignal(int64_t frame, int channel) {
  return channel == 0 ? SineOnBin(70, frame, 0.5f) : SineOnBin(23, frame, 0.3f);
}

struct FormatCase {
  const char* name; // a test name
  const char* file;
  int sndfileFormat;   // written directly by libsndfile, or 0
  const char* encoder; // otherwise: a program run as "<encoder> source.wav <file>"
  bool lossless;
  int64_t lengthSlack; // frames the decoded length may differ from the input (encoder delay and padding)
};

const FormatCase kFormats[] = {
    {"Wav16", "music.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, nullptr, true, 0},
    {"WavFloat", "music.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, nullptr, true, 0},
    {"Aiff", "music.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, nullptr, true, 0},
    {"Flac", "music.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, nullptr, true, 0},
    {"OggVorbis", "music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, nullptr, false, 0},
    // LAME's header states the encoder delay and padding, so the decoded length is the input's.
    {"Mp3ConstantBitRate", "music.mp3", 0, "lame --quiet -b 192", false, 0},
    // No header frame at all: only a scan of the whole file finds the length (libsndfile alone reads 0.6 s).
    {"Mp3VariableBitRateWithoutHeaderFrame", "music.mp3", 0, "lame --quiet -t -V 2", false, 2 * 1152},
    // MPEG layer II carries no delay information: the decoder delay stays in.
    {"Mp2", "music.mp2", 0, "twolame --quiet", false, 2 * 1152},
    // Formats libsndfile does not know, decoded through ffmpeg's libraries. MP4 states the encoder delay in its
    // edit list; ASF and raw AC-3 do not, so their decoded length runs to the end of the last block.
    {"M4aAac", "music.m4a", 0, "ffmpeg -nostdin -v error -y -i", false, 0},
    {"Wma", "music.wma", 0, "ffmpeg -nostdin -v error -y -i", false, 2 * 2048},
    {"Ac3", "music.ac3", 0, "ffmpeg -nostdin -v error -y -i", false, 2 * 1536},
};

void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

// Writes the test signal in the case's format; an empty path when its encoder is not installed.
std::string MakeFixture(const TempDir& dir, const FormatCase& format) {
  const std::string path = dir.File(format.file);
  if (format.sndfileFormat) {
    WriteSound(path, format.sndfileFormat, kRate, 2, kFrames, TestSignal);
    return path;
  }
  const std::string program = std::string(format.encoder).substr(0, std::string(format.encoder).find(' '));
  if (!HaveProgram(program)) {
    return {};
  }
  const std::string source = dir.File("source.wav");
  WriteSound(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, kFrames, TestSignal);
  EXPECT_TRUE(Run(std::string(format.encoder) + " " + source + " " + path));
  return path;
}

float LargestDifference(const float* a, const float* b, int count) {
  float largest = 0.0f;
  for (int i = 0; i < count; ++i) {
    largest = std::max(largest, std::fabs(a[i] - b[i]));
  }
  return largest;
}

class Formats : public testing::TestWithParam<FormatCase> {};

TEST_P(Formats, OpensWithItsExactLengthAndSeeksToTheSample) {
  const FormatCase& format = GetParam();
  BassSession session;
  TempDir dir;
  const std::string path = MakeFixture(dir, format);
  if (path.empty()) {
    GTEST_SKIP() << "encoder not installed: " << format.encoder;
  }
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_PRESCAN);
  ASSERT_NE(stream, 0u) << "error " << BASS_ErrorGetCode();
  const int64_t length = static_cast<int64_t>(BASS_StreamGetLength(stream) / 4);
  EXPECT_LE(std::llabs(length - kFrames), format.lengthSlack) << "length " << length;

  // Decoded from the start, and from a seek to 1 s: the same samples, in the same place.
  const std::string whole = dir.File("whole.wav");
  const std::string tail = dir.File("tail.wav");
  ASSERT_TRUE(BASS_ChannelWriteWav(stream, 0.0, whole.c_str()));
  ASSERT_TRUE(BASS_ChannelWriteWav(stream, 1.0, tail.c_str()));
  SF_INFO wholeInfo;
  SF_INFO tailInfo;
  const std::vector<float> wholeSamples = ReadSound(whole, &wholeInfo);
  const std::vector<float> tailSamples = ReadSound(tail, &tailInfo);
  EXPECT_EQ(wholeInfo.frames, length) << "the stated length is the decoded length";
  ASSERT_EQ(tailInfo.frames, wholeInfo.frames - kSeekFrame);
  ASSERT_GE(tailSamples.size(), static_cast<size_t>(kCompared));
  EXPECT_LE(LargestDifference(&tailSamples[0], &wholeSamples[kSeekFrame * 2], kCompared),
            format.lossless ? 0.0f : 0.02f);

  // The spectrum the show reads: the left channel's tone at half amplitude, averaged with the right's, lies on
  // its bin with the same magnitude whatever the format.
  float magnitudes[256];
  ASSERT_NE(BASS_ChannelGetDataAtSeconds(stream, 1.0, magnitudes), kFailedDword);
  EXPECT_EQ(LoudestBin(magnitudes), 70);
  EXPECT_NEAR(magnitudes[70], 0.25f * 0.5f, format.lossless ? 1e-4f : 0.01f);
  EXPECT_NEAR(magnitudes[23], 0.15f * 0.5f, format.lossless ? 1e-4f : 0.01f);

  if (format.lossless) {
    SF_INFO sourceInfo;
    const std::vector<float> source = ReadSound(path, &sourceInfo);
    ASSERT_EQ(source.size(), wholeSamples.size());
    EXPECT_LE(LargestDifference(source.data(), wholeSamples.data(), static_cast<int>(source.size())), 1.0f / 32768);
  }
}

// A file that does not decode is named with the format its first bytes say, so a renamed file shows as such.
TEST_P(Formats, ItsFirstBytesNameItsFormat) {
  const FormatCase& format = GetParam();
  TempDir dir;
  const std::string path = MakeFixture(dir, format);
  if (path.empty()) GTEST_SKIP() << "encoder not installed: " << format.encoder;
  const std::string extension = path.substr(path.rfind('.') + 1);
  const std::string expected = extension == "wav"    ? "WAV"
                               : extension == "aiff" ? "AIFF"
                               : extension == "flac" ? "FLAC"
                               : extension == "ogg"  ? "Ogg"
                               : extension == "m4a"  ? "MP4"
                               : extension == "wma"  ? "ASF (Windows Media)"
                               : extension == "ac3"  ? "AC-3"
                                                     : "MPEG audio";
  EXPECT_EQ(SoundFormatOf(path), expected);
  std::ofstream(dir.File("text.ogg")) << "not music at all\n";
  EXPECT_EQ(SoundFormatOf(dir.File("text.ogg")), "");
  EXPECT_EQ(SoundFormatNote(dir.File("text.ogg")), " (the file's first bytes are those of no sound format)");
  EXPECT_EQ(SoundFormatOf(dir.File("absent.ogg")), "");
}

// What a video capture reads under each frame: the file's own samples at any frame, silence around them.
TEST(SamplesAt, AreTheFilesSamplesWithSilenceBeforeTheStartAndPastTheEnd) {
  BassSession session;
  TempDir dir;
  const std::string path = MakeFixture(dir, kFormats[0]);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
  EXPECT_EQ(info.freq, static_cast<DWORD>(kRate));
  EXPECT_EQ(info.chans, 2u);
  SF_INFO sourceInfo;
  const std::vector<float> source = ReadSound(path, &sourceInfo);
  constexpr DWORD kCount = 6;
  for (const int64_t first : {int64_t{0}, int64_t{-3}, kSeekFrame + 17, kFrames - 2, kFrames + 5,
                              std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max() - 2}) {
    float samples[kCount * 2];
    ASSERT_EQ(BASS_ChannelGetSamplesAt(stream, first, samples, kCount), kCount) << first;
    for (DWORD i = 0; i < kCount * 2; ++i) {
      // The far ends are silence throughout (and first + i would overflow there).
      const int64_t frame = first > -10 && first < kFrames ? first + static_cast<int64_t>(i / 2) : -1;
      const bool inside = frame >= 0 && frame < kFrames;
      EXPECT_EQ(samples[i], inside ? source[static_cast<size_t>(frame * 2) + i % 2] : 0.0f) << first << " + " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Music, Formats, testing::ValuesIn(kFormats),
                         [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

} // namespace
