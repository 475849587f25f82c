#include "core/demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "base/log.h"
#include "core/layer_manager.h"
#include "core/layout.h"
#include "core/music.h"
#include "core/run_options.h"
#include "core/screen_messages.h"
#include "core/startup_report.h"
#include "core/window.h"
#include "platform/audio/audio_capture.h"
#include "platform/system/setup_dialog.h"
#include "render/resource_pool.h"

CDemo* g_Demo = nullptr;

namespace {

// The setup dialog's list, in this order; index 2 is selected at first.
const char* const kResolutions[] = {"320x240", "512x384", "640x480", "800x600", "1024x768"};
const int kResolutionSizes[][2] = {{320, 240}, {512, 384}, {640, 480}, {800, 600}, {1024, 768}};
constexpr int kInitialResolution = 2;

// Without a capture rate, a seek steps the show at this rate.
constexpr double kSeekStepsPerSecond = 60;

// A fixed-step run seeds the random sequence afresh at each frame from the frame's number, so that a frame's
// random values do not depend on how many were drawn before it: a capture started part way (a seek, a frame range)
// then gives the same frames as one from the start.
constexpr unsigned kFrameSeed = 1;

} // namespace

CDemo::CDemo() = default;
CDemo::~CDemo() { Shutdown(); }

bool CDemo::ChooseDisplay(int& selection, bool& windowed) {
  if (g_Run.ModeGiven || g_Run.Headless) {
    selection = -1;
    windowed = g_Run.Windowed;
    return true;
  }
  SetupDialogResult result;
  std::vector<std::string> items(std::begin(kResolutions), std::end(kResolutions));
  if (!SysRunSetupDialog(items, kInitialResolution, QuitRequested, result)) return false;
  selection = result.Selection;
  windowed = result.Windowed;
  return true;
}

bool CDemo::Init(HINSTANCE instance) {
  (void)instance;
  g_Demo = this;
  int selection = kInitialResolution;
  bool windowed = false;
  if (!ChooseDisplay(selection, windowed)) return false;
  MarkStartupPhase("options and setup dialog");

  Layers = new CLayerManager();
  TDisplaySettings settings;
  settings.Adapter = 0;
  if (selection >= 0 && selection < static_cast<int>(std::size(kResolutionSizes))) {
    settings.Width = kResolutionSizes[selection][0];
    settings.Height = kResolutionSizes[selection][1];
  } else {
    settings.Width = g_Run.Width;
    settings.Height = g_Run.Height;
  }
  settings.BitsPerPixel = 32;
  settings.FullScreen = !windowed && !g_Run.Headless;
  settings.LockableBackBuffer = false;
  if (!Layers->Init(&settings, 10, windowed)) {
    Layers->Shutdown();
    delete Layers;
    Layers = nullptr;
    return false;
  }

  InWindow = windowed && !g_Run.Headless;
  g_ScreenMessages.Attach();
  g_ScreenMessages.Visible = InWindow;
  g_ScreenMessages.StatusVisible = InWindow; // a capture never shows it: a replay draws the same frames
  LoadShow();
  MarkStartupPhase("waiting for the music");
  Watching = InWindow && !g_Run.NoWatch && Reloader.Watch();
  std::memset(Spectrum, 0, sizeof Spectrum);
  Initialised = true;
  return true;
}

void CDemo::LoadShow() {
  // Without a script that sets them, the show starts at 0 and runs until Escape.
  StartTime = 0;
  EndTime = std::numeric_limits<float>::infinity();
  Events.Clear();
  Script.reset(new CScriptHost());
  g_ScreenMessages.BeginCapture();
  Script->RunScript();
  MarkStartupPhase("script, effects and images");
  Music = TakeMusic();
  g_ScreenMessages.PinLoad(g_ScreenMessages.EndCapture());
  // An earlier --start moves the show's start; a later one is reached by seeking once the show has started.
  if (g_Run.StartGiven && g_Run.Start < StartTime) StartTime = g_Run.Start;
  if (g_Run.EndGiven) EndTime = g_Run.End;
}

void CDemo::UnloadShow() {
  FXTable.clear();
  Layers->RemoveAllFX();
  Script.reset();
  FreeMusic(Music);
  Music = 0;
  Events.Clear();
  Progress.reset();
}

void CDemo::Start() {
  Events.Start();
  if (g_Run.AudioIn) OpenLiveInput();
  if (MusicPlays()) StartMusic(Music, StartTime);
  Layers->ResetClock();
  if (g_Run.LoopGiven) SetLoop(g_Run.LoopFrom, g_Run.LoopTo);
  if (g_Run.LoopGiven && !Looping)
    LogPrint("WAR: The loop from %.2f to %.2f lies outside the show (%.2f to %.2f); the show plays on\n",
             g_Run.LoopFrom, g_Run.LoopTo, StartTime, EndTime);
  if (g_Run.StartGiven && g_Run.Start > StartTime)
    Seek(g_Run.Start);
  else if (Looping && LoopFrom > StartTime)
    Seek(LoopFrom);
  Osc.Open();
}

void CDemo::OpenLiveInput() {
  std::string error;
  LiveInput = AudioCapture::Open(g_Run.AudioInDevice, error);
  if (LiveInput)
    LogPrint("Live input: %s (%s, %d Hz)\n", g_Run.AudioInDevice.empty() ? "the default device" : g_Run.AudioInDevice.c_str(),
             LiveInput->DriverName(), LiveInput->Rate());
  else
    LogPrint("ERR: Can't open the live input: %s; the spectrum comes from the music\n", error.c_str());
}

void CDemo::Advance(float clock, bool fixedSpectrum) {
  // Events, ramps and music follow the show time; the layer stack runs on its own clock from 0, so an FX shown
  // before the start time still fades in and starts its own time at 0.
  const float t = clock + StartTime;
  if (g_Run.Fps > 0) std::srand(kFrameSeed + static_cast<unsigned>(std::llround(clock * g_Run.Fps)));
  Events.Update(t, *Layers);
  if (LiveInput)
    RefreshSpectrumFromInput(*LiveInput, Spectrum, Layers->Bands);
  else
    RefreshSpectrum(Music, t, fixedSpectrum, Spectrum, Layers->Bands);
  Layers->Update(clock);
}

bool CDemo::Update() {
  if (InWindow) Keys.Handle(*this);
  if (Watching) Reloader.Poll(*this);
  Osc.ApplyDue(*this);
  if (Looping && ShowTime() >= LoopTo) {
    LogPrint("Loop back to %.2f\n", LoopFrom);
    Seek(LoopFrom);
  }
  const float clock = Layers->Clock();
  Advance(clock, g_Run.Fps > 0);
  return clock + StartTime <= EndTime;
}

float CDemo::ShowTime() const { return Layers->Clock() + StartTime; }

int64_t CDemo::Frame() const { return Layers->ClockFrames; }

int64_t CDemo::LastFrame() const {
  if (!std::isfinite(EndTime) || g_Run.Fps <= 0) return -1;
  // Frame k is drawn while its show time, in the clock's float arithmetic, is not past EndTime (see Update).
  auto drawn = [this](int64_t k) { return static_cast<float>(static_cast<double>(k) / g_Run.Fps) + StartTime <= EndTime; };
  int64_t last = std::max<int64_t>(0, static_cast<int64_t>((static_cast<double>(EndTime) - StartTime) * g_Run.Fps));
  while (drawn(last + 1)) ++last;
  while (last >= 0 && !drawn(last)) --last;
  return last;
}

void CDemo::RebuildFX(bool onlyTouched) {
  g_Pool->HoldShaders();
  for (TFXEntry* entry : Layers->Entries) {
    if ((onlyTouched && !entry->Touched) || entry->Layout.empty()) continue;
    const std::string layout = entry->Layout; // the entry's copy is rewritten by the load
    if (LoadLayout(*Layers, layout.c_str(), entry->Id) >= 0 && static_cast<size_t>(entry->Id) < FXTable.size())
      FXTable[static_cast<size_t>(entry->Id)] = entry->FX;
  }
  g_Pool->ReleaseHeldShaders();
}

void CDemo::Seek(float t) {
  // The frames from the start are stepped again without drawing, at the capture rate when there is one, so a
  // capture reaches t in exactly the frames a capture from the start would. The spectrum then reads the decoded
  // music at each step's time, as a capture does.
  const double rate = g_Run.Fps > 0 ? g_Run.Fps : kSeekStepsPerSecond;
  int64_t steps = std::max<int64_t>(0, std::llround((static_cast<double>(std::min(t, EndTime)) - StartTime) * rate));
  // Whole steps, but never past the end: a show put at its end stands on its last frame.
  if (steps > 0 && static_cast<float>(static_cast<double>(steps) / rate) + StartTime > EndTime) --steps;
  SeekSteps(steps, rate);
}

void CDemo::Rewind() {
  Layers->ClearLayers();
  RebuildFX(true);
  Events.Rewind();
  ResetSpectrum(Spectrum, Layers->Bands);
}

void CDemo::SeekSteps(int64_t steps, double rate) {
  Rewind();
  // An FX still fading out at t shows the picture it drew when it left, at most one fade ago.
  const int64_t drawnSteps = static_cast<int64_t>(std::ceil(rate / CLayerManager::FadeRate)) + 1;
  for (int64_t i = 0; i < steps; ++i) {
    Advance(static_cast<float>(static_cast<double>(i) / rate), true);
    if (i >= steps - drawnSteps) Layers->DrawTargetsOnly();
  }
  Layers->SetClock(static_cast<double>(steps) / rate);
  PlaceMusic(Music, ShowTime(), !Paused() && MusicPlays());
}

void CDemo::StepFeedback(int64_t last, const std::function<void(int64_t frame, bool feedback)>& each) {
  Rewind();
  for (int64_t k = 0; k <= last; ++k) {
    Advance(static_cast<float>(static_cast<double>(k) / g_Run.Fps), true);
    each(k, Layers->HoldsFeedback());
  }
}

std::string CDemo::StartRange(int64_t first, int64_t prerollFrames) {
  // The last frame up to first without a feedback effect; frame 0 when there is none, since a capture from the
  // start draws every frame anyway.
  int64_t clean = 0;
  bool feedbackAtClean = false;
  StepFeedback(first, [&](int64_t frame, bool feedback) {
    if (!feedback || frame == 0) {
      clean = frame;
      feedbackAtClean = feedback;
    }
  });
  const int64_t from = std::max(clean, first - prerollFrames);
  SeekSteps(from, g_Run.Fps);
  char line[256];
  if (from == clean && clean == first)
    std::snprintf(line, sizeof line, "seam at frame %lld: exact, no feedback effect in a layer", static_cast<long long>(first));
  else if (from == clean)
    std::snprintf(line, sizeof line, "seam at frame %lld: exact, pre-rolled %lld frames from frame %lld",
                  static_cast<long long>(first), static_cast<long long>(first - from), static_cast<long long>(from));
  else
    std::snprintf(line, sizeof line,
                  "seam at frame %lld: not exact, a feedback effect is in a layer from frame %lld on; pre-rolled %lld "
                  "frames, the limit",
                  static_cast<long long>(first), static_cast<long long>(feedbackAtClean ? clean : clean + 1),
                  static_cast<long long>(first - from));
  return line;
}

void CDemo::ReloadEffects() {
  const float now = ShowTime();
  Layers->ClearLayers();
  // Every layout loads again: what they say now replaces what they said when the show loaded.
  g_ScreenMessages.BeginCapture();
  RebuildFX(false);
  g_ScreenMessages.PinLoad(g_ScreenMessages.EndCapture());
  Seek(now);
}

void CDemo::ReloadScript() {
  const float now = ShowTime();
  UnloadShow();
  LoadShow();
  Events.Start();
  Seek(now);
}

void CDemo::SetPaused(bool paused) {
  if (paused == Paused()) return;
  Layers->PauseClock(paused);
  if (paused)
    PauseMusic(Music);
  else
    PlaceMusic(Music, ShowTime(), MusicPlays());
}

bool CDemo::Paused() const { return Layers->Paused; }

bool CDemo::MusicPlays() const { return !LiveInput || g_Run.AudioInPlaysMusic; }

void CDemo::SetLoop(float from, float to) {
  // Within the show: a loop past its end goes back at the end.
  LoopFrom = std::max(from, StartTime);
  LoopTo = std::min(to, EndTime);
  Looping = LoopFrom < LoopTo;
}

void CDemo::ClearLoop() { Looping = false; }

void CDemo::Render() {
  Layers->Render();
  MarkStartupPhase("first frame");
  ReportStartup();
}

void CDemo::Shutdown() {
  if (!Initialised) return;
  Initialised = false;
  Osc.Close();
  LiveInput.reset();
  g_ScreenMessages.Detach();
  g_ScreenMessages.Clear();
  UnloadShow();
  Layers->Shutdown();
  delete Layers;
  Layers = nullptr;
}
