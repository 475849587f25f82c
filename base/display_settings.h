#pragma once
#include <cstdint>

// The display chosen in the setup dialog; copied by the window shell and the renderer.
struct TDisplaySettings {
  int32_t Adapter = 0;
  int32_t Width = 640;
  int32_t Height = 480;
  int32_t BitsPerPixel = 32;
  uint8_t FullScreen = 1;
  uint8_t LockableBackBuffer = 0;
};
