#pragma once
// A small headless device for the benchmarks of this folder; null when none can be made.
#include "platform/d3d9/d3d9_ext.h"

inline IDirect3DDevice9* CreateHeadlessDevice(IDirect3D9* d3d) {
  D3DPRESENT_PARAMETERS pp = D3D9HeadlessParameters(64, 64);
  IDirect3DDevice9* device = nullptr;
  if (d3d)
    d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &device);
  return device;
}
