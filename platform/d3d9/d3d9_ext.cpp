#include "platform/d3d9/d3d9_ext.h"

#include "platform/d3d9/device.h"

uint64_t D3D9GLCallCount(IDirect3DDevice9* device) { return static_cast<Device*>(device)->GL().Calls(); }

uint64_t D3D9StageCompileCount(IDirect3DDevice9* device) {
  return static_cast<Device*>(device)->StageCompilations();
}

bool D3D9ShadersLink(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                     IDirect3DPixelShader9* pixelShader) {
  return static_cast<Device*>(device)->ShadersLink(vertexShader, pixelShader);
}

D3DPRESENT_PARAMETERS D3D9HeadlessParameters(UINT width, UINT height, D3DFORMAT format) {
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
