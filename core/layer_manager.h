#pragma once
// The layer stack: owns the loaded effects, the show clock and the frame counter, opens and closes the
// output window, and composes every frame.
#include <cstdint>

#include "core/display_settings.h"
#include "platform/system/win_types.h"

class CLayerManager {
 public:
  ~CLayerManager() { Shutdown(); }

  bool Init(const TDisplaySettings* settings, int layerCount, bool logToDebugger);
  void Shutdown();
  void ResetClock();
  // Show seconds since the last ResetClock: the performance counter, or whole frames at the capture rate.
  float Clock() const;
  void Update(float t);
  void Render();

  bool Initialised = false;
  bool ShowInfo = false;
  float LastTime = 0;
  // Counter readings are seconds (or milliseconds) since boot: kept in double, as a float would lose the
  // frame-to-frame differences after a day of uptime.
  double ClockStart = 0;
  float Bands[6] = {};
  int64_t ClockFrequency = 0;
  int64_t FpsFrequency = 0;
  float Fps = 0;
  int32_t FramesCounted = 0;
  double FpsWindowStart = 0;
  int32_t NextId = 0;
  int32_t LayerCount = 0;
  int64_t FramesRendered = 0; // since the last ResetClock; drives the fixed-step clock

 private:
  int64_t Counter() const;
  double Seconds() const;
};
