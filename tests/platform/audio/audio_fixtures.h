#pragma once
// Sound files the tests generate themselves, and a BASS session on the silent output.
#include <sndfile.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/audio/bass.h"

// What the engine asks BASS_ChannelGetData for every frame: 256 magnitudes, unwindowed.
constexpr DWORD kEngineFftRequest = BASS_DATA_FFT512 | BASS_DATA_FFT_NOWINDOW; // 0x80000020
// The DWORD result of a call that failed.
constexpr DWORD kFailedDword = 0xFFFFFFFF;

// A folder under /tmp, removed with its contents when the test ends.
class TempDir {
public:
  TempDir();
  ~TempDir();
  std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// The sample of a channel at a frame, full scale being +-1.
using Signal = std::function<float(int64_t frame, int channel)>;

// A sine that completes `bin` periods in 512 samples, so that it lies exactly on FFT bin `bin`.
float SineOnBin(int bin, int64_t frame, float amplitude = 1.0f);

// Writes a sound file through libsndfile; format is an SF_FORMAT_* combination.
void WriteSound(const std::string& path, int format, int rate, int channels, int64_t frames, const Signal& signal);
// Reads a whole file as interleaved floats.
std::vector<float> ReadSound(const std::string& path, SF_INFO* info);
std::vector<unsigned char> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes);

bool HaveProgram(const std::string& name);
// Runs a shell command quietly; true when it exits with 0.
bool Run(const std::string& command);

// Polls until the condition holds; false if it still does not after several seconds (a guard against hanging,
// not a timing requirement).
bool EventuallyTrue(const std::function<bool()>& condition);

// The index of the largest of the 256 magnitudes.
int LoudestBin(const float* magnitudes);

// BASS_Init for the test's duration; device 0 is the silent output, so no test makes a sound.
class BassSession {
public:
  explicit BassSession(int device = 0);
  ~BassSession();
  BassSession(const BassSession&) = delete;
  BassSession& operator=(const BassSession&) = delete;
  bool Started() const { return started_; }

private:
  bool started_;
};
