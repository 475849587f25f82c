#pragma once
// What this device offers beyond Direct3D 9, for tests and benchmarks. The device must come from this layer.
#include <cstdint>
#include <memory>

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

// Recording the OpenGL work of frames, to replay one with nothing else around it (GLReplay in gl_replay.h).
// Devices created while this is on record every GL call they make, with the data the calls read, from their
// creation on. Off (the default), nothing is recorded and the layer's GL calls cost what they always did.
void D3D9RecordGLCalls(bool on);
// Of a recorded device: the frame to replay starts here; what was recorded before becomes its set-up.
void D3D9BeginGLFrame(IDirect3DDevice9* device);
// Stops recording the device and hands over the record (set-up and frame); null when it was not recorded.
struct GLRecording;
std::unique_ptr<GLRecording> D3D9EndGLRecording(IDirect3DDevice9* device);
// Makes the device's OpenGL context current again after another one (a replay's) was used on this thread.
void D3D9MakeCurrent(IDirect3DDevice9* device);
// The GL texture behind a surface of this device, as recordings name it (0 for surfaces in system memory).
unsigned D3D9GLTextureOf(IDirect3DSurface9* surface);

// Present parameters of a headless device of this size: windowed, one back buffer, a D24S8 depth surface.
// CreateDevice with them and no window renders offscreen (for tools, benchmarks and tests).
D3DPRESENT_PARAMETERS D3D9HeadlessParameters(UINT width, UINT height, D3DFORMAT format = D3DFMT_X8R8G8B8);
