// Misuse and bad input: every call fails with an error code, nothing crashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "audio_fixtures.h"

namespace {

// All bits set: what the calls returning a QWORD give on failure, as kFailedDword is for those
// returning a DWORD.
constexpr QWORD kFailedQword = ~QWORD{0};

// Each call carries its own failure test because the failure value differs: FALSE, all bits set, a
// negative time, or the stopped state. The name only labels a failed expectation.
struct Call {
  const char* name;
  std::function<bool()> fails; // makes the call; true when its result is the failure value
};

// Every call that takes a handle, made with `handle`.
std::vector<Call> CallsOn(DWORD handle) {
  // Static because the closures outlive this function. A static is used directly and not captured,
  // so each [=] copy holds just the handle.
  static float magnitudes[256];
  return {
      {"StreamFree", [=] { return BASS_StreamFree(handle) == FALSE; }},
      {"StreamGetLength", [=] { return BASS_StreamGetLength(handle) == kFailedQword; }},
      {"Seconds2Bytes", [=] { return BASS_ChannelSeconds2Bytes(handle, 1.0f) == kFailedQword; }},
      {"Bytes2Seconds", [=] { return BASS_ChannelBytes2Seconds(handle, 4) < 0.0f; }},
      {"SetPosition", [=] { return BASS_ChannelSetPosition(handle, 0) == FALSE; }},
      {"GetPosition", [=] { return BASS_ChannelGetPosition(handle) == kFailedQword; }},
      {"Play", [=] { return BASS_ChannelPlay(handle, FALSE) == FALSE; }},
      {"IsActive", [=] { return BASS_ChannelIsActive(handle) == BASS_ACTIVE_STOPPED; }},
      {"GetData", [=] { return BASS_ChannelGetData(handle, magnitudes, kEngineFftRequest) == kFailedDword; }},
      {"GetDataAtSeconds", [=] { return BASS_ChannelGetDataAtSeconds(handle, 0.0, magnitudes) == kFailedDword; }},
      {"WriteWav", [=] { return BASS_ChannelWriteWav(handle, 0.0, "/tmp/vexa-audio-never-written.wav") == FALSE; }},
      {"GetInfo", [=] {
         // A valid place for the result, so the handle is the only thing wrong with the call.
         BASS_CHANNELINFO info;
         return BASS_ChannelGetInfo(handle, &info) == FALSE;
       }},
      {"GetSamplesAt", [=] {
         float samples[8];
         return BASS_ChannelGetSamplesAt(handle, 0, samples, 4) == kFailedDword;
       }},
  };
}

// Reads the error code right after each call, before the next one can replace it. This also covers
// calls whose failure value looks ordinary: a stopped state from IsActive counts as a failure only
// together with the error code.
void ExpectAllFail(const std::vector<Call>& calls, int error) {
  for (const Call& call : calls) {
    EXPECT_TRUE(call.fails()) << call.name;
    EXPECT_EQ(BASS_ErrorGetCode(), error) << call.name;
  }
}

// Writes 0.1 s of 16-bit stereo: 4410 frames of 4 bytes, 17640 bytes of samples, with a full-scale
// sine on bin 5 in both channels. The name is fixed, so a second call in the same folder
// overwrites the first file.
std::string WriteShortWav(const TempDir& dir) {
  const std::string path = dir.File("short.wav");
  WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410, [](int64_t n, int) { return SineOnBin(5, n); });
  return path;
}

TEST(ApiSafety, VersionIs2Point1) {
  // The low word holds 2 and the high word 1, so the whole value is (1 << 16) | 2.
  EXPECT_EQ(BASS_GetVersion(), 0x00010002u);
  EXPECT_EQ(LOWORD(BASS_GetVersion()), 2);
  EXPECT_EQ(HIWORD(BASS_GetVersion()), 1);
}

TEST(ApiSafety, CallsBeforeInitFail) {
  TempDir dir;
  // The file is a good one, which leaves the missing BASS_Init as the only reason to fail.
  const std::string path = WriteShortWav(dir);
  EXPECT_EQ(BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, 0), 0u);
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  EXPECT_FALSE(BASS_Free());
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  EXPECT_EQ(BASS_GetOutputDriver(), nullptr);
  // No stream has handle 1 either, yet the expected error is BASS_ERROR_INIT: the missing sound
  // system must be reported ahead of the bad handle.
  ExpectAllFail(CallsOn(1), BASS_ERROR_INIT);
}

TEST(ApiSafety, InitTwiceOrOnAnUnknownDeviceFails) {
  EXPECT_FALSE(BASS_Init(5, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DEVICE);
  // Device 0 is the one the sessions use, so here the rate of 0 is what must be refused.
  EXPECT_FALSE(BASS_Init(0, 0, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FORMAT);
  // The constructor expects BASS_Init to succeed, which also shows that the two refused attempts
  // left nothing initialised.
  BassSession session;
  EXPECT_FALSE(BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
}

TEST(ApiSafety, UnknownAndFreedHandlesFail) {
  BassSession session;
  // No stream has been opened in this session yet, so neither 0, which a failed create returns,
  // nor 12345 can name one.
  ExpectAllFail(CallsOn(0), BASS_ERROR_HANDLE);
  ExpectAllFail(CallsOn(12345), BASS_ERROR_HANDLE);

  TempDir dir;
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, WriteShortWav(dir).c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  // Started first, so that the stream is freed after playback has begun and not merely after
  // opening.
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  ASSERT_TRUE(BASS_StreamFree(stream));
  ExpectAllFail(CallsOn(stream), BASS_ERROR_HANDLE); // includes freeing it a second time

  const HSTREAM next = BASS_StreamCreateFile(FALSE, WriteShortWav(dir).c_str(), 0, 0, 0);
  // If a number were reused, code still holding the old handle would act on a stranger's stream
  // instead of getting BASS_ERROR_HANDLE.
  EXPECT_NE(next, stream) << "a freed handle is never given out again";
}

TEST(ApiSafety, FreeingTheSoundSystemInvalidatesItsStreams) {
  TempDir dir;
  HSTREAM stream = 0;
  {
    BassSession session;
    stream = BASS_StreamCreateFile(FALSE, WriteShortWav(dir).c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  }
  // The engine frees its music stream after the sound system.
  EXPECT_FALSE(BASS_StreamFree(stream));
  // With no sound system the answer is about initialisation. In the next session the same call
  // reports the handle instead, because a new session does not bring back the streams of the old
  // one.
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
  BassSession again;
  EXPECT_FALSE(BASS_StreamFree(stream));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST(ApiSafety, NullPointersAndBadTimesFail) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, WriteShortWav(dir).c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  // Playing rules out BASS_ERROR_NOPLAY, which ChannelGetData reports for a stream that is not
  // playing, as the cause of its failure.
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  float magnitudes[256];
  // NaN is neither below 0 nor above a limit, so a range check made of those two comparisons lets
  // it through. The huge case overflows instead: 1e30 s at 176400 bytes a second is about 1.8e35,
  // while a QWORD ends near 1.8e19.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Capturing by reference is fine here because the calls are run before this function returns.
  // Apart from the argument named in the label, each call gets usable values.
  const Call calls[] = {
      {"GetData null", [&] { return BASS_ChannelGetData(stream, nullptr, kEngineFftRequest) == kFailedDword; }},
      {"GetDataAtSeconds null", [&] { return BASS_ChannelGetDataAtSeconds(stream, 0.0, nullptr) == kFailedDword; }},
      {"WriteWav null", [&] { return BASS_ChannelWriteWav(stream, 0.0, nullptr) == FALSE; }},
      {"GetInfo null", [&] { return BASS_ChannelGetInfo(stream, nullptr) == FALSE; }},
      {"GetSamplesAt null", [&] { return BASS_ChannelGetSamplesAt(stream, 0, nullptr, 4) == kFailedDword; }},
      {"StreamCreateFile null", [&] { return BASS_StreamCreateFile(FALSE, nullptr, 0, 0, 0) == 0; }},
      {"memory without length", [&] { return BASS_StreamCreateFile(TRUE, magnitudes, 0, 0, 0) == 0; }},
      {"Seconds2Bytes negative", [&] { return BASS_ChannelSeconds2Bytes(stream, -1.0f) == kFailedQword; }},
      {"Seconds2Bytes NaN", [&] { return BASS_ChannelSeconds2Bytes(stream, nan) == kFailedQword; }},
      {"Seconds2Bytes huge", [&] { return BASS_ChannelSeconds2Bytes(stream, 1e30f) == kFailedQword; }},
  };
  for (const Call& call : calls) {
    EXPECT_TRUE(call.fails()) << call.name;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM) << call.name;
  }
}

TEST(ApiSafety, PositionsOutsideTheStreamFail) {
  BassSession session;
  TempDir dir;
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, WriteShortWav(dir).c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  const QWORD length = BASS_StreamGetLength(stream);
  // Two channels of 16 bits make 4 bytes a frame, 17640 in all. Adding 4 below therefore names the
  // position one whole frame past the end.
  ASSERT_EQ(length, 4410u * 4);
  float magnitudes[256];
  const std::string out = dir.File("out.wav");
  // At 0.1 s the frame is 0.1 * 44100 = 4410, one after the last frame, 4409. There is nothing to
  // analyse there, although the same place is accepted as a position further down.
  const Call calls[] = {
      {"SetPosition past the end", [&] { return BASS_ChannelSetPosition(stream, length + 4) == FALSE; }},
      {"GetDataAtSeconds at the end",
       [&] { return BASS_ChannelGetDataAtSeconds(stream, 0.1, magnitudes) == kFailedDword; }},
      {"GetDataAtSeconds negative",
       [&] { return BASS_ChannelGetDataAtSeconds(stream, -1.0, magnitudes) == kFailedDword; }},
      {"WriteWav past the end", [&] { return BASS_ChannelWriteWav(stream, 5.0, out.c_str()) == FALSE; }},
  };
  for (const Call& call : calls) {
    EXPECT_TRUE(call.fails()) << call.name;
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION) << call.name;
  }
  EXPECT_TRUE(BASS_ChannelSetPosition(stream, length)) << "the end itself is a position";
  // The start time is valid now, so the folder that does not exist must give BASS_ERROR_CREATE and
  // not BASS_ERROR_POSITION.
  EXPECT_FALSE(BASS_ChannelWriteWav(stream, 0.0, dir.File("no-such-folder/out.wav").c_str()));
  EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_CREATE);
}

TEST(ApiSafety, BytesAndSecondsConvertInWholeFramesOfTheDecodedData) {
  BassSession session;
  TempDir dir;
  const std::string path = dir.File("mono.wav");
  // One second of mono silence: only the sizes matter to this test, not the samples.
  WriteSound(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 22050, 1, 22050, [](int64_t, int) { return 0.0f; });
  struct Case {
    DWORD flags;
    float seconds;
    QWORD bytes;
  };
  // 0.5 s is 0.5 * 22050 = 11025 frames, and 0.00003 s is 0.66 of a frame, hence 0. The float flag
  // changes the size of the decoded frame though the file stays 16-bit.
  const Case cases[] = {
      {0, 0.5f, 11025 * 2},                 // mono 16-bit: 2 bytes a frame
      {0, 0.00003f, 0},                     // less than a frame rounds down
      {BASS_SAMPLE_FLOAT, 0.5f, 11025 * 4}, // float: 4 bytes a frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const HSTREAM stream = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, c.flags);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(stream, c.seconds), c.bytes);
    // The way back gives the time of the whole frame, not the time first asked for: 0.00003 s
    // returns as 0, while 0.5 s survives because it falls exactly on frame 11025.
    EXPECT_NEAR(BASS_ChannelBytes2Seconds(stream, c.bytes), std::floor(c.seconds * 22050) / 22050, 1e-6);
    EXPECT_TRUE(BASS_StreamFree(stream));
  }
}

TEST(ApiSafety, MissingOrBrokenFilesGiveNoStream) {
  BassSession session;
  TempDir dir;
  const std::vector<unsigned char> wav = ReadBytes(WriteShortWav(dir));
  WriteBytes(dir.File("empty.wav"), {});
  WriteBytes(dir.File("noise.wav"), std::vector<unsigned char>(5000, 0x5A));
  // 20 bytes cover the 12-byte RIFF header and the 8-byte head of the "fmt " chunk, but none of
  // the format fields themselves.
  WriteBytes(dir.File("cut-header.wav"), std::vector<unsigned char>(wav.begin(), wav.begin() + 20));
  std::vector<unsigned char> zeroRate = wav;
  zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0; // the "fmt " chunk's sample rate
  WriteBytes(dir.File("zero-rate.wav"), zeroRate);
  std::vector<unsigned char> manyChannels = wav;
  // The count is a little-endian 16-bit field, so changing its low byte turns 2 into 64. The
  // header still parses, which is why this case expects BASS_ERROR_FORMAT and not
  // BASS_ERROR_FILEFORM.
  manyChannels[22] = 64; // channel count
  WriteBytes(dir.File("many-channels.wav"), manyChannels);
  // A fuzzing find: a LIST chunk's part declares nearly 4 GiB, which kept libsndfile busy for minutes.
  const char* root = std::getenv("VEXA_SOURCE_DIR");
  // When VEXA_SOURCE_DIR is not set, the path starts at the working directory, which must then be
  // the source root.
  WriteBytes(dir.File("list-part-of-4-gib.wav"),
             ReadBytes(std::string(root ? root : ".") + "/tools/fuzz/findings/audio_wav_list_part_of_4_gib.wav"));

  struct Case {
    const char* file;
    int error;
  };
  // "missing.wav" is deliberately not written above. The codes separate a file that cannot be
  // opened, one that cannot be read as sound, and one whose format is not accepted.
  const Case cases[] = {
      {"missing.wav", BASS_ERROR_FILEOPEN},   {"empty.wav", BASS_ERROR_FILEFORM},
      {"noise.wav", BASS_ERROR_FILEFORM},     {"cut-header.wav", BASS_ERROR_FILEFORM},
      {"zero-rate.wav", BASS_ERROR_FILEFORM}, {"many-channels.wav", BASS_ERROR_FORMAT},
      {"list-part-of-4-gib.wav", BASS_ERROR_FILEFORM},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, dir.File(c.file).c_str(), 0, 0, BASS_STREAM_PRESCAN), 0u) << c.file;
    EXPECT_EQ(BASS_ErrorGetCode(), c.error) << c.file;
  }
}

// Metadata that claims more than the file holds is skipped, as before the check for parts of 2 GiB and more.
TEST(ApiSafety, AFileWhoseMetadataClaimsTooMuchStillPlays) {
  BassSession session;
  TempDir dir;
  std::vector<unsigned char> wav = ReadBytes(WriteShortWav(dir));
  // The LIST chunk's own size is right: 16 bytes for "INFO", a part name, a part size and 4 bytes
  // of data. The part size, however, reads 0x7F000000, just under 2 GiB, where only 4 bytes
  // follow.
  const unsigned char list[] = {'L', 'I', 'S', 'T', 16, 0, 0, 0, 'I', 'N', 'F', 'O',
                                'a', 'b', 'c', 'd', 0, 0, 0, 0x7F, 0, 0, 0, 0};
  wav.insert(wav.end(), std::begin(list), std::end(list));
  WriteBytes(dir.File("big-list.wav"), wav);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, dir.File("big-list.wav").c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  // The chunk sits after the samples, so the length must be that of the untouched file.
  EXPECT_EQ(BASS_StreamGetLength(stream), 4410u * 4);
}

TEST(ApiSafety, ATruncatedFilePlaysTheFramesItHas) {
  BassSession session;
  TempDir dir;
  std::vector<unsigned char> wav = ReadBytes(WriteShortWav(dir)); // 44-byte header, 4410 frames of 4 bytes
  // The header is left as it was and still announces 17640 bytes of samples, while only 4000
  // remain.
  wav.resize(44 + 1000 * 4);
  WriteBytes(dir.File("truncated.wav"), wav);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, dir.File("truncated.wav").c_str(), 0, 0, 0);
  ASSERT_NE(stream, 0u);
  EXPECT_EQ(BASS_StreamGetLength(stream), 1000u * 4);
  ASSERT_TRUE(BASS_ChannelPlay(stream, FALSE));
  // Playback has to stop after the 1000 frames present, about 23 ms, and not wait for the 3410
  // that the header promises.
  EXPECT_TRUE(EventuallyTrue([&] { return BASS_ChannelIsActive(stream) == BASS_ACTIVE_STOPPED; }));
}

TEST(ApiSafety, StreamsReadFromMemoryAndFromAPartOfAFile) {
  BassSession session;
  TempDir dir;
  const std::vector<unsigned char> wav = ReadBytes(WriteShortWav(dir));
  std::vector<unsigned char> wrapped(100 + wav.size() + 300, 0xEE); // the WAV with other bytes around it
  std::copy(wav.begin(), wav.end(), wrapped.begin() + 100);
  WriteBytes(dir.File("wrapped.bin"), wrapped);

  const HSTREAM fromMemory = BASS_StreamCreateFile(TRUE, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
  // Offset and length must cut out exactly the WAV. Reading from byte 0 would meet the filler
  // instead of a RIFF header.
  const HSTREAM fromPart =
      BASS_StreamCreateFile(FALSE, dir.File("wrapped.bin").c_str(), 100, static_cast<DWORD>(wav.size()), 0);
  for (HSTREAM stream : {fromMemory, fromPart}) {
    ASSERT_NE(stream, 0u) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_StreamGetLength(stream), 4410u * 4);
    float magnitudes[256];
    // 512 frames of 4 bytes are 2048 bytes. The window starts at frame 441, but any 512 frames
    // hold 5 whole periods of this sine, so the start does not matter. Full scale gives a
    // magnitude of 0.5.
    EXPECT_EQ(BASS_ChannelGetDataAtSeconds(stream, 0.01, magnitudes), 2048u);
    EXPECT_NEAR(magnitudes[5], 0.5f, 1e-3f);
  }
}

} // namespace
