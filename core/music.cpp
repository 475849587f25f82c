#include "core/music.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "base/log.h"
#include "platform/audio/audio_capture.h"
#include "platform/audio/bass.h"
#include "platform/audio/decoder.h"
#include "platform/audio/sound_format.h"
#include "platform/system/data_path.h"
#include "platform/system/readable_file.h"

namespace {

constexpr DWORD kVersion21 = 0x10002;
constexpr DWORD kAnalysis = BASS_DATA_FFT512 | BASS_DATA_FFT_NOWINDOW;
constexpr int kBins = 256;
constexpr int kBandWidth = 51;
constexpr float kRelease = 0.04f;

int FrameCounter = 0;

// Why the last stream could not be created, in the decoder's words where it has some.
std::string MusicFailureReason() {
  switch (BASS_ErrorGetCode()) {
    case BASS_ERROR_INIT: return "the sound system is not running";
    case BASS_ERROR_FILEOPEN:
    case BASS_ERROR_FILEFORM:
    case BASS_ERROR_FORMAT:
      return DecoderFailureReason().empty() ? "not a sound file that can be decoded" : DecoderFailureReason();
    default: return "the stream cannot be created";
  }
}

// The stream of the file (found as every show file is found), or 0 with the reason.
DWORD OpenStream(const std::string& file, std::string& failure) {
  const std::string path = ResolveDataPath(file);
  std::error_code error;
  if (!std::filesystem::exists(path, error)) {
    failure = "no such file (looked for " + DataPathLookedFor(file) + ")";
    return 0;
  }
  failure = ReadRefusal(path);
  if (!failure.empty()) return 0;
  const DWORD music = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_PRESCAN);
  if (!music) failure = MusicFailureReason() + (BASS_ErrorGetCode() == BASS_ERROR_INIT ? "" : SoundFormatNote(path));
  return music;
}

enum class TSound { Closed, Open, WrongVersion, NoOutput };
TSound Sound = TSound::Closed;

// A music load running on its own thread; the thread writes the fields, the main thread reads them once it has
// joined it (the log is written from the main thread only).
struct TMusicLoad {
  std::thread Worker;
  std::string Name; // as the show named it, for the log
  TSound SoundBefore = TSound::Closed;
  DWORD Stream = 0;
  std::string Failure;
};
// Never destroyed: a script may end the process (os.exit) while a load runs, and destroying a running thread
// object at exit aborts the process instead of leaving with the script's status.
TMusicLoad& Load = *new TMusicLoad;

void OpenSoundAndStream(const std::string& path) {
  if (Sound == TSound::Closed) {
    if (BASS_GetVersion() != kVersion21)
      Sound = TSound::WrongVersion;
    else
      Sound = BASS_Init(1, 44100, 0, nullptr, nullptr) ? TSound::Open : TSound::NoOutput;
  }
  Load.Stream = OpenStream(path, Load.Failure);
}

// Without a sound device the music plays on the silent driver; said once, in place of what the sound system
// printed while it looked for one. Not when the silent driver was asked for (SDL_AUDIODRIVER=dummy).
void ReportSilentDriver() {
  const char* driver = BASS_GetOutputDriver();
  const char* asked = std::getenv("SDL_AUDIODRIVER");
  if (!driver || std::strcmp(driver, "dummy") != 0 || (asked && std::strcmp(asked, "dummy") == 0)) return;
  LogPrint("INF: No sound device could be opened; the music plays on the silent driver\n");
}

} // namespace

DWORD LoadMusic(const char* file) {
  if (!file) return 0;
  std::string failure;
  const DWORD music = OpenStream(file, failure);
  if (!music) LogPrint("WAR: Can't play music %s: %s; the show plays in silence\n", file, failure.c_str());
  return music;
}

void BeginLoadMusic(const char* file) {
  FreeMusic(TakeMusic());
  if (!file) return;
  Load.Name = file;
  Load.SoundBefore = Sound;
  Load.Stream = 0;
  Load.Failure.clear();
  // Named from here: the effects loading meanwhile change the current folder.
  Load.Worker = std::thread(OpenSoundAndStream, DataPathLookedFor(file));
}

DWORD TakeMusic() {
  if (!Load.Worker.joinable()) return 0;
  Load.Worker.join();
  if (Load.SoundBefore == TSound::Closed && Sound == TSound::WrongVersion)
    LogPrint("ERR: BASS version 2.1 was not loaded\n");
  if (Load.SoundBefore == TSound::Closed && Sound == TSound::NoOutput)
    LogPrint("ERR: Can't initialize BASS sound system\n");
  if (Load.SoundBefore == TSound::Closed && Sound == TSound::Open) ReportSilentDriver();
  if (!Load.Stream)
    LogPrint("WAR: Can't play music %s: %s; the show plays in silence\n", Load.Name.c_str(), Load.Failure.c_str());
  return Load.Stream;
}

void SoundShutdown() {
  FreeMusic(TakeMusic());
  if (Sound == TSound::Open) BASS_Free();
  Sound = TSound::Closed;
}

void StartMusic(DWORD music, float startTime) { PlaceMusic(music, startTime, true); }

void PlaceMusic(DWORD music, float showTime, bool playing) {
  if (!music) return;
  PauseMusic(music);
  BASS_ChannelSetPosition(music, BASS_ChannelSeconds2Bytes(music, showTime));
  if (playing) BASS_ChannelPlay(music, FALSE);
}

void PauseMusic(DWORD music) {
  if (music) BASS_ChannelPause(music);
}

void FreeMusic(DWORD music) {
  if (music) BASS_StreamFree(music);
}

void ApplySpectrum(const float raw[256], float spectrum[256], float bands[6]) {
  for (int i = 0; i < kBins; ++i) {
    // Bin 0, the constant component, is skipped; there is no bin 256, so the last value reads silence.
    float magnitude = i + 1 < kBins ? raw[i + 1] : 0.0f;
    float v = (0.27f * static_cast<float>(i) + 1.1f) * magnitude * 1.4f;
    if (v > spectrum[i])
      spectrum[i] = v > 1.0f ? 1.0f : v;
    else
      spectrum[i] = std::max(spectrum[i] - kRelease, v);
  }
  bands[0] = 0;
  for (int i = 0; i < kBins; ++i) bands[0] = std::max(bands[0], spectrum[i]);
  for (int k = 1; k <= 5; ++k) {
    bands[k] = 0;
    for (int i = kBandWidth * (k - 1); i < kBandWidth * k; ++i) bands[k] = std::max(bands[k], spectrum[i]);
  }
}

void ResetSpectrum(float spectrum[256], float bands[6]) {
  std::fill(spectrum, spectrum + kBins, 0.0f);
  std::fill(bands, bands + 6, 0.0f);
  FrameCounter = 0;
}

// Counts the frame; true on every second one, when the analysis runs.
bool RefreshDue() {
  if (++FrameCounter < 2) return false;
  FrameCounter = 0;
  return true;
}

void RefreshSpectrumFromInput(AudioCapture& input, float spectrum[256], float bands[6]) {
  if (!RefreshDue()) return;
  float raw[kBins];
  input.Analyse(raw);
  ApplySpectrum(raw, spectrum, bands);
}

void RefreshSpectrum(DWORD music, double showTime, bool fixedClock, float spectrum[256], float bands[6]) {
  if (!RefreshDue() || !music) return;
  float raw[kBins] = {}; // stays silent when there is nothing to analyse (before the start, past the end)
  if (fixedClock)
    BASS_ChannelGetDataAtSeconds(music, showTime, raw);
  else
    BASS_ChannelGetData(music, raw, kAnalysis);
  ApplySpectrum(raw, spectrum, bands);
}
