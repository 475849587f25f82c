/*
 * Generates sound files in temporary folders, reads sounds and bytes back, and keeps a BASS
 * session open for the length of a scope. Errors from libsndfile, BASS_Init or creating the folder
 * become failures of the running test, so callers get no status to check. TempDir and BassSession
 * clean up in their destructors.
 */
#include "audio_fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so the string must be writable and holds the final
  // path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-audio-XXXXXX").string();
  path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  if (path_.empty()) {
    ADD_FAILURE() << "cannot create a temporary folder";
  }
}

TempDir::~TempDir() {
  // The overload taking an error code does not throw for a failed removal, which matters in a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

float SineOnBin(int bin, int64_t frame, float amplitude) {
  // Whole periods fit in 512 frames, so the remainder leaves the value unchanged and keeps the
  // phase small and precise in long files.
  const double phase = 2.0 * M_PI * bin * static_cast<double>(frame % 512) / 512.0;
  return amplitude * static_cast<float>(std::sin(phase));
}

void WriteSound(const std::string& path, int format, int rate, int channels, int64_t frames, const Signal& signal) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // A failed assertion leaves only this function; the calling test runs on.
  ASSERT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  std::vector<float> samples(static_cast<size_t>(frames * channels));
  for (int64_t n = 0; n < frames; ++n) {
    for (int c = 0; c < channels; ++c) {
      samples[static_cast<size_t>(n * channels + c)] = signal(n, c);
    }
  }
  EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
  sf_close(file);
}

std::vector<float> ReadSound(const std::string& path, SF_INFO* info) {
  *info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, info);
  if (!file) {
    ADD_FAILURE() << path << ": " << sf_strerror(nullptr);
    return {};
  }
  std::vector<float> samples(static_cast<size_t>(info->frames * info->channels));
  // Shrinks the result to the frames really decoded, which may be fewer than the header states.
  samples.resize(static_cast<size_t>(sf_readf_float(file, samples.data(), info->frames) * info->channels));
  sf_close(file);
  return samples;
}

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool HaveProgram(const std::string& name) { return Run("command -v " + name); }

bool Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool EventuallyTrue(const std::function<bool()>& condition) {
  // The condition is tested before the clock, so it is evaluated at least once.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > giveUp) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int LoudestBin(const float* magnitudes) {
  int loudest = 0;
  for (int k = 1; k < 256; ++k) {
    // Strictly greater: a tie keeps the lower bin, and pure silence gives 0.
    if (magnitudes[k] > magnitudes[loudest]) {
      loudest = k;
    }
  }
  return loudest;
}

BassSession::BassSession(int device) : started_(BASS_Init(device, 44100, 0, nullptr, nullptr) != FALSE) {
  EXPECT_TRUE(started_) << "BASS_Init failed with error " << BASS_ErrorGetCode();
}

BassSession::~BassSession() {
  // Only the session that succeeded in BASS_Init may free it; a failed one must leave an already
  // running system alone.
  if (started_) {
    BASS_Free();
  }
}
