// The time from a sound reaching a live input to the spectrum showing it: a tone follows a second of silence
// through a PulseAudio null sink (played by the engine's own output, recorded from the sink's monitor by
// --audio-in's capture), and the time from the output reporting the tone's first sample heard to the capture's
// analysis reaching half the tone's magnitude is measured. That includes PulseAudio's own output buffering,
// which a sound card's input does not have, so it is an upper bound of the capture path alone. The engine
// analyses every second frame, which adds up to two frames on top.
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_capture.h"
#include "platform/audio/bass.h"
#include "tests/support/null_sink_server.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 44100;
constexpr int kSilentFrames = kRate; // one second of silence first
constexpr int kToneBin = 70;
constexpr float kToneAmplitude = 0.4f; // reads 0.2 in its bin
constexpr int kRuns = 7;

bool WriteTone(const std::string& path) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = 2;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) return false;
  std::vector<float> samples(static_cast<size_t>(3 * kRate) * 2, 0.0f);
  for (size_t frame = kSilentFrames; frame < samples.size() / 2; ++frame)
    samples[frame * 2] = samples[frame * 2 + 1] =
        kToneAmplitude * std::sin(2.0f * 3.14159265f * kToneBin * static_cast<float>(frame) / 512.0f);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(file);
  return true;
}

} // namespace

int main() {
  NullSinkServer server;
  if (!server.Ready()) {
    std::fprintf(stderr, "bench_audio_in: no PulseAudio server (scripts/install-deps installs it)\n");
    return 1;
  }
  const std::string tone = "/tmp/vexa_bench_audio_in_" + std::to_string(getpid()) + ".wav";
  if (!WriteTone(tone) || !BASS_Init(1, kRate, 0, nullptr, nullptr)) return 1;
  std::string error;
  std::unique_ptr<AudioCapture> input = AudioCapture::Open(NullSinkServer::kCaptureDevice, error);
  const HSTREAM stream = BASS_StreamCreateFile(FALSE, tone.c_str(), 0, 0, 0);
  std::remove(tone.c_str());
  if (!input || !stream) {
    std::fprintf(stderr, "bench_audio_in: %s\n", error.c_str());
    return 1;
  }
  std::vector<double> latencies;
  float raw[kFftBins];
  for (int run = 0; run < kRuns; ++run) {
    BASS_ChannelPlay(stream, TRUE);
    Clock::time_point heard{}, analysed{};
    const Clock::time_point give_up = Clock::now() + std::chrono::seconds(5);
    while ((heard == Clock::time_point{} || analysed == Clock::time_point{}) && Clock::now() < give_up) {
      const Clock::time_point now = Clock::now();
      if (heard == Clock::time_point{} && BASS_ChannelGetPosition(stream) / 4 >= kSilentFrames) heard = now;
      input->Analyse(raw);
      if (analysed == Clock::time_point{} && raw[kToneBin] > kToneAmplitude / 4) analysed = now;
      std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
    BASS_ChannelPause(stream);
    if (heard != Clock::time_point{} && analysed != Clock::time_point{})
      latencies.push_back(std::chrono::duration<double, std::milli>(analysed - heard).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the sink falls silent again
  }
  const int bufferFrames = input->BufferFrames();
  input.reset();
  BASS_Free();
  if (latencies.empty()) return 1;
  std::sort(latencies.begin(), latencies.end());
  std::printf("audio_in_capture_buffer_frames: %d\n", bufferFrames);
  std::printf("audio_in_latency_median_ms: %.1f\n", latencies[latencies.size() / 2]);
  std::printf("audio_in_latency_max_ms: %.1f\n", latencies.back());
  std::printf("frame_at_60fps_ms: %.1f\n", 1000.0 / 60);
  return 0;
}
