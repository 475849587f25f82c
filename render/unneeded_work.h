#pragma once
// Work the engine leaves out because it changes no pixel and nothing a later frame reads, kind by kind. Switched
// off (the debug option "--draw-everything" switches off all of them), every frame is worked out in full: the
// frames must be the very same bytes. Benchmarks switch them off one at a time to see what each saves.
struct TUnneededWork {
  bool HiddenLayers = true;     // a layer that cannot show is neither drawn nor filtered
  bool KeptFilters = true;      // a glow or blur whose picture and variables are as they were is not done again
  bool ObjectsWhenDrawn = true; // a scene's objects are evaluated when drawn or changed, not at every step
  bool StillGeometry = true;    // scene geometry that keeps its shape is written to the device once

  void SetAll(bool on) { HiddenLayers = KeptFilters = ObjectsWhenDrawn = StillGeometry = on; }
};

inline TUnneededWork g_SkipUnneededWork;
