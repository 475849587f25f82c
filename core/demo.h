#pragma once
// The application: start-up and shutdown order, and one frame of the show.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/hot_reload.h"
#include "core/osc_control.h"
#include "core/script_host.h"
#include "core/show_keys.h"
#include "core/timeline.h"
#include "platform/system/win_types.h"

class AudioCapture;
class CFX;
class CLayerManager;

class CDemo {
 public:
  CDemo();
  ~CDemo();

  bool Init(HINSTANCE instance);
  void Start();
  // False once the show time is past EndTime.
  bool Update();
  void Render();
  void Shutdown();

  // The show time of the current frame: the layer stack's clock + StartTime.
  float ShowTime() const;
  // Puts the show at show time t (not before StartTime, not past EndTime) as playing it from the start would have: every event
  // due by t has acted, ramps stand at their value at t, each FX's time and the layers' fades are what the
  // frames up to t made of them, and the music plays (or, paused, waits) at t.
  void Seek(float t);
  // The fixed-step clock's frame: frame k shows StartTime + k / fps.
  int64_t Frame() const;
  // The last frame a whole capture draws (the show ends at EndTime); -1 when the show has no end.
  int64_t LastFrame() const;
  // Steps the show from its start through frames 0..last without drawing, telling each frame whether an effect
  // that feeds back its own picture is in a layer then. The show is left after frame last: a caller that plays
  // on seeks first (each seek starts from the show's start).
  void StepFeedback(int64_t last, const std::function<void(int64_t frame, bool feedback)>& each);
  // Puts the show at frame first of a capture range: the frames before it that a feedback effect's picture
  // depends on (back to the last frame without one, at most prerollFrames) are left to be drawn, uncaptured.
  // Returns the line that says whether the seam at first is exact and how many frames the pre-roll draws.
  std::string StartRange(int64_t first, int64_t prerollFrames);
  void SetPaused(bool paused);
  bool Paused() const;
  // Plays from..to, cut to the show's start and end, over and over; a range that is then empty or reversed
  // plays on (Looping false).
  void SetLoop(float from, float to);
  void ClearLoop();
  // The show's files changed: every FX is built again from its layout, or the script runs again (a fresh set of
  // effects, events and music); either way the show then stands at the time it had.
  void ReloadEffects();
  void ReloadScript();

  bool Initialised = false;
  float StartTime = 0;
  float EndTime = 0;
  float Spectrum[256] = {};
  std::unique_ptr<CScriptHost> Script;
  CLayerManager* Layers = nullptr;
  std::unique_ptr<TProgress> Progress; // made by the script's CInit
  std::vector<CFX*> FXTable;           // by FX id, sized by CInit; the layer manager owns the FX
  DWORD Music = 0;
  CTimeline Events;
  bool Looping = false;
  float LoopFrom = 0, LoopTo = 0;
  bool InWindow = false; // neither headless nor full screen: the authoring keys, reload and messages are on
  CShowKeys Keys;
  bool Watching = false;
  CHotReload Reloader;
  COscControl Osc;
  std::unique_ptr<AudioCapture> LiveInput; // --audio-in: the spectrum's source instead of the music

 private:
  // One frame's show step at the layer stack's clock value: events and ramps, the spectrum, the layers.
  void Advance(float clock, bool fixedSpectrum);
  // Seek's frame road: the show stepped from its start to the given step at the rate, without drawing.
  void SeekSteps(int64_t steps, double rate);
  // The layers emptied and the timeline back at its start, as before the first step.
  void Rewind();
  // Every FX an event acted on (or every FX) is built again from its layout, as the script left it.
  void RebuildFX(bool onlyTouched);
  // A live input takes the music's place, unless it is asked to play along.
  bool MusicPlays() const;
  // --audio-in: the capture device, or an ERR line and the music's spectrum.
  void OpenLiveInput();
  // Runs the script; --start and --end then adjust its times.
  void LoadShow();
  void UnloadShow();
  // The setup dialog, or the mode given on the command line. False when the user did not start the show.
  bool ChooseDisplay(int& selection, bool& windowed);
};

// The running application, for the script host functions.
extern CDemo* g_Demo;
