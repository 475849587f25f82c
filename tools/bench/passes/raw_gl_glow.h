#pragma once
// The pixel glow and the mip-map glow written directly in OpenGL: the reference the device's passes are measured
// against. Each does the same work as its pass: the same targets, taps, copies and blends.
#include <cstdint>

struct TRawGlowTimes {
  double Pixel = 0, MipMap = 0; // milliseconds per call; 0 when no context could be made
};

// On its own headless context, a width x height layer of one ARGB colour; calls per measurement.
TRawGlowTimes RawGLGlowMilliseconds(int width, int height, uint32_t color, int calls);
