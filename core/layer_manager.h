#pragma once
// The layer stack: owns the loaded effects and their filters, the show clock and the frame counter, opens
// and closes the output window, and composes every frame from the layers' effects.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/display_settings.h"
#include "platform/system/win_types.h"

class CFX;
class CFilter;
class CFont;
struct TVar;

// What an FX's target holds after its filter worked on it in place: the filter's result from the picture of that
// version, valid until either changes or the target is made anew.
struct TFilteredPicture {
  bool Valid = false;
  uint64_t PictureVersion = 0, ResultVersion = 0;
  uint32_t TargetsMade = 0;
  int32_t Target = -1;
  bool operator==(const TFilteredPicture& other) const {
    return Valid == other.Valid && PictureVersion == other.PictureVersion && ResultVersion == other.ResultVersion &&
           TargetsMade == other.TargetsMade && Target == other.Target;
  }
};

// One loaded FX with its filter.
struct TFXEntry {
  int32_t Id = -1;
  float Fade = 0; // cross-fade weight 0..1
  CFX* FX = nullptr;         // owned
  CFilter* Filter = nullptr; // owned; the basic filter at first
  std::string Layout;        // the layout it was loaded from, to build it again; empty when not from a layout
  bool Touched = false;      // an event acted on it since it was built
  TFilteredPicture Filtered; // what the target holds, when it is the filter's last result
  bool KeepsFiltered = false; // this frame: the target's filtered picture stands; neither FX nor filter draws it
};

struct TLayer {
  TFXEntry* Current = nullptr; // shown in the layer
  TFXEntry* Leaving = nullptr; // fading out of it
};

class CLayerManager {
 public:
  // Fade weight per second: a cross-fade takes 0.4 seconds.
  static constexpr float FadeRate = 2.5f;

  CLayerManager() = default;
  CLayerManager(const CLayerManager&) = delete;
  CLayerManager& operator=(const CLayerManager&) = delete;
  ~CLayerManager() { Shutdown(); }

  bool Init(const TDisplaySettings* settings, int layerCount, bool logToDebugger);
  void Shutdown();
  void ResetClock();
  // Show seconds since the last ResetClock: the performance counter, or whole frames at the capture rate. It
  // stands still while paused.
  float Clock() const;
  // The clock reads seconds from now on; a fixed-step clock counts them in whole frames.
  void SetClock(double seconds);
  void PauseClock(bool paused);
  // Empties every layer, stopping the FX that were in them: the stack as it is before the first event.
  void ClearLayers();
  // Destroys every loaded FX; ids start from 0 again.
  void RemoveAllFX();
  void Update(float t);
  void Render();
  // Lets every shown FX draw into its target without composing a frame, as a seek does for its last steps so
  // that an FX fading out shows the last picture it drew.
  void DrawTargetsOnly();
  // True when an FX in a layer (shown or fading out) draws on what earlier frames left: this frame's picture then
  // depends on the frames before it, not only on the show's state.
  bool HoldsFeedback() const;

  // Every operation on a loaded FX goes by its id; an id that names no FX does nothing.
  int32_t LoadFX(const char* file);
  // Takes fx (built from file) into the manager; a null fx is logged as file's failure. The FX's id, or -1.
  int32_t AddFX(CFX* fx, const char* file);
  // Puts fx (built from file) in place of entry id's FX, with the basic filter; a null fx is logged as file's
  // failure and the old FX kept. The id, or -1.
  int32_t ReplaceFX(int32_t id, CFX* fx, const char* file);
  TFXEntry* FindFX(int32_t id);
  void ShowFX(int32_t id, int32_t layer);
  void HideFX(int32_t id);
  void RestartFX(int32_t id);
  void SetFXSpeed(int32_t id, float speed);
  void SetFXAlpha(int32_t id, float alpha);
  void SetFXBlend(int32_t id, int32_t blend);
  void SetFXTime(int32_t id, float time);
  // The filter file is looked up in "filters"; false when the old filter had to be kept.
  bool SetFXFilter(int32_t id, const char* name);
  const TVar* GetFXVars(int32_t id, int32_t group);
  void SetFXVar(int32_t id, int32_t group, int32_t object, int32_t var, const void* value);
  const TVar* GetFilterVars(int32_t id);
  void SetFilterVar(int32_t id, int32_t var, const void* value);

  bool Initialised = false;
  bool ShowInfo = false; // draw the frames-per-second and clock text
  float LastTime = 0;
  // Counter readings are seconds (or milliseconds) since boot: kept in double, as a float would lose the
  // frame-to-frame differences after a day of uptime.
  double ClockStart = 0;
  float Bands[6] = {};
  CFont* Font = nullptr;
  int64_t ClockFrequency = 0;
  int64_t FpsFrequency = 0;
  float Fps = 0;
  int32_t FramesCounted = 0;
  double FpsWindowStart = 0;
  int32_t NextId = 0;
  int32_t LayerCount = 0;
  std::vector<TLayer> Layers; // layer 0 is drawn first, the last one is the overlay layer
  std::vector<TFXEntry*> Entries; // every loaded FX, in load order
  // Called with each composed frame before it is presented, and the frames rendered before it (a capture).
  std::function<void(int64_t framesBefore)> FrameComposed;
  int64_t FramesRendered = 0; // since the last ResetClock
  int64_t ClockFrames = 0;    // frames the fixed-step clock has counted: rendered ones, unless paused
  bool Paused = false;
  double PausedClock = 0;     // the real-time clock's reading while paused

 private:
  int64_t Counter() const;
  double Seconds() const;
  void DeleteEntries();
  void DrawTargets();
  // Draws the FX of a layer's current entry into its target, unless the filtered picture there can stand.
  void DrawTarget(TFXEntry* entry);
  // The filter's result from the FX's current picture, as it would be once drawn and filtered now.
  static TFilteredPicture FilteredNow(const TFXEntry* entry);
  // True when the entry is in one layer only (current or leaving): a filter working twice on one target in a
  // frame builds on its own result.
  bool ShownOnce(const TFXEntry* entry) const;
  void RunEntry(TFXEntry* entry, float dt);
  void SetLayerConstants(const TFXEntry* entry, bool clampAlpha);
  // current: the entry is its layer's current one, whose FX drew into its target this frame (or kept it).
  void Composite(TFXEntry* entry, bool clampAlpha, bool current);
  // True when neither the entry's FX nor its filter needs to draw this frame: nothing of it would show, and
  // nothing a later frame reads would change.
  static bool Hidden(const TFXEntry* entry);
  void DrawInfo();
};
