#pragma once
// The show's events: collected while the script runs, sorted by start time when the show starts, then fired
// once each as the show time passes them, with ramps advanced every frame until they end.
#include <cstddef>
#include <memory>
#include <vector>

#include "core/event.h"

class CLayerManager;

class CTimeline {
 public:
  // Takes ownership.
  void Add(TEvent* event);
  // Moves the pending events into the timeline by start time; equal times keep their creation order.
  void Start();
  // One frame at show time t: fires the due events, advances the ramps, retires the finished ones.
  void Update(float t, CLayerManager& layers);
  // Fires an event from outside the script (an OSC message) at show time t, as the timeline fires its own: at
  // once, or as a ramp from t on. Takes ownership.
  void FireLive(std::unique_ptr<TEvent> event, float t, CLayerManager& layers);
  // Back to before the first event: nothing fired, no ramp running.
  void Rewind();
  void Clear();

  std::vector<std::unique_ptr<TEvent>> PendingEvents; // creation order
  std::vector<std::unique_ptr<TEvent>> Timeline;      // by start time
  std::vector<TEvent*> ActiveEvents;                  // ramps in progress, in the order they fired
  size_t NextEvent = 0;                               // the first event of Timeline not yet fired
  std::vector<std::unique_ptr<TEvent>> LiveRamps;     // ramps FireLive started, until they end

 private:
  void Fire(TEvent& e, CLayerManager& layers);
  // The first event with a negative start never fires and holds back every event behind it: the log says so.
  void WarnOfNegativeStart() const;
};
