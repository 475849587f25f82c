#pragma once
// A renderer on a small headless device (llvmpipe), made once for the whole run, for readers that load textures,
// shaders and state blocks. The log goes nowhere: its lines are not what is fuzzed.
#include "base/display_settings.h"
#include "render/renderer.h"

inline bool FuzzRendererReady() {
  static const bool ready = [] {
    TDisplaySettings settings;
    settings.Width = 64;
    settings.Height = 48;
    settings.FullScreen = 0;
    return g_Renderer.Init(&settings, nullptr);
  }();
  return ready;
}
