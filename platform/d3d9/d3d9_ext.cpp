/*
 * Reaches past the Direct3D interface into the concrete device and surface classes, mostly by an
 * unchecked downcast and a single forwarded call. Recording follows a fixed order: switch it on,
 * create the device, mark where the frame starts, then collect the record. The counters and timers
 * only read what the device has gathered.
 */
#include "platform/d3d9/d3d9_ext.h"

#include <epoxy/gl.h>

#include "platform/d3d9/device.h"
#include "platform/d3d9/gl_recorder.h"

uint64_t D3D9GLCallCount(IDirect3DDevice9* device) { return static_cast<Device*>(device)->GL().Calls(); }

uint64_t D3D9StageCompileCount(IDirect3DDevice9* device) {
  return static_cast<Device*>(device)->StageCompilations();
}

void D3D9StartLayerTiming(IDirect3DDevice9* device) { static_cast<Device*>(device)->Time().Enable(); }

D3D9LayerTimes D3D9LayerTime(IDirect3DDevice9* device) {
  const LayerTime& time = static_cast<Device*>(device)->Time();
  return {time.WallNanoseconds(), time.CpuNanoseconds()};
}

// The device's context is the current one.
void D3D9Finish(IDirect3DDevice9*) { glFinish(); }

bool D3D9ShadersLink(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                     IDirect3DPixelShader9* pixelShader) {
  return static_cast<Device*>(device)->ShadersLink(vertexShader, pixelShader);
}

void D3D9RecordGLCalls(bool on) { GLRecorder::RecordNewDevices(on); }

void D3D9BeginGLFrame(IDirect3DDevice9* device) { GLRecorder::MarkFrameStart(static_cast<Device*>(device)); }

std::unique_ptr<GLRecording> D3D9EndGLRecording(IDirect3DDevice9* device) {
  return GLRecorder::Stop(static_cast<Device*>(device));
}

void D3D9MakeCurrent(IDirect3DDevice9* device) { static_cast<Device*>(device)->MakeCurrent(); }

// Depth surfaces give 0 as well, since their storage is a renderbuffer and leaves Texture unset.
unsigned D3D9GLTextureOf(IDirect3DSurface9* surface) { return static_cast<Surface*>(surface)->Storage().Texture; }

D3DPRESENT_PARAMETERS D3D9HeadlessParameters(UINT width, UINT height, D3DFORMAT format) {
  // Members not set below stay zero: no multisampling, a back buffer that cannot be locked, and
  // the default presentation interval, which for a windowed device means no wait for vertical
  // blank.
  D3DPRESENT_PARAMETERS pp{};
  pp.BackBufferWidth = width;
  pp.BackBufferHeight = height;
  pp.BackBufferFormat = format;
  pp.BackBufferCount = 1;
  pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
  pp.Windowed = TRUE;
  pp.EnableAutoDepthStencil = TRUE;
  pp.AutoDepthStencilFormat = D3DFMT_D24S8;
  return pp;
}
