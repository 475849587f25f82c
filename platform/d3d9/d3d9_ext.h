#pragma once
// What this device offers beyond Direct3D 9, for tests and benchmarks. The device must come from this layer.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

// OpenGL calls the device has made so far (state changes, uploads and draws; not queries). Two identical
// draws in a row differ by the draw call alone.
uint64_t D3D9GLCallCount(IDirect3DDevice9* device);
