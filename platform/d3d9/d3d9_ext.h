#pragma once
// What this device offers beyond Direct3D 9, for tests and benchmarks. The device must come from this layer.
#include <cstdint>

#include "platform/d3d9/d3d9.h"

// OpenGL calls the device has made so far (state changes, uploads and draws; not queries). Two identical
// draws in a row differ by the draw call alone.
uint64_t D3D9GLCallCount(IDirect3DDevice9* device);

// Vertex and pixel stages the device has compiled so far; drawing with states seen before compiles nothing.
uint64_t D3D9StageCompileCount(IDirect3DDevice9* device);

// Starts timing the device's working calls (draws, clears, copies, uploads, read-backs, presentation).
void D3D9StartLayerTiming(IDirect3DDevice9* device);

// Nanoseconds spent in those calls since timing started: on the wall clock, and on the calling thread's CPU
// clock (this layer's work and the GL driver's on that thread; the difference is waiting for OpenGL).
struct D3D9LayerTimes {
  uint64_t Wall = 0, Cpu = 0;
};
D3D9LayerTimes D3D9LayerTime(IDirect3DDevice9* device);

// Waits until OpenGL has carried out everything the device has asked of it.
void D3D9Finish(IDirect3DDevice9* device);

// Whether a vertex and a pixel shader build into a program on this device (null: the fixed-function stage for
// the current states), as effect techniques are validated. A failure is logged with the GL compiler's words.
bool D3D9ShadersLink(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                     IDirect3DPixelShader9* pixelShader);

// Present parameters of a headless device of this size: windowed, one back buffer, a D24S8 depth surface.
// CreateDevice with them and no window renders offscreen (for tools, benchmarks and tests).
D3DPRESENT_PARAMETERS D3D9HeadlessParameters(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8);
