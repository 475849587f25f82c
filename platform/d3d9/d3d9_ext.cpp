#include "platform/d3d9/d3d9_ext.h"

#include "platform/d3d9/device.h"

uint64_t D3D9GLCallCount(IDirect3DDevice9* device) { return static_cast<Device*>(device)->GL().Calls(); }
