#pragma once
// The one global wrapper around the Direct3D 9 device: its creation and lifetime, the render target, the
// scene bracket and presentation.
#include <cstdint>

#include "core/display_settings.h"
#include "platform/d3d9/d3d9.h"

class CResourcePool;

class CRenderer {
 public:
  CRenderer();
  ~CRenderer() { Shutdown(); }

  bool Init(const TDisplaySettings* settings, HWND window);
  void Shutdown();
  void Present();
  void RestoreDeviceObjects();
  void ReleaseDeviceObjects();
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ);

  // texId -1 is the back buffer.
  void SetRenderTarget(int32_t texId);
  void BeginScene();
  void EndScene();
  void Clear(bool target, bool depth, D3DCOLOR color, float z);

  bool Created = false;
  HWND Window = nullptr;
  IDirect3D9* Direct3D = nullptr;
  IDirect3DDevice9* Device = nullptr;
  D3DDISPLAYMODE DesktopMode{};
  TDisplaySettings Settings;
  int32_t ScreenWidth = 0, ScreenHeight = 0;
  bool VerticesLocked = false, InScene = false, DeviceReady = false;
  struct {
    int32_t left, top, right, bottom;
  } Viewport{};
  float Aspect = 0, MinZ = 0, MaxZ = 0;
  int32_t TargetWidth = 0, TargetHeight = 0;
  int32_t CurrentTarget = 0; // -1 (the back buffer) once Init has run
  IDirect3DSurface9* BackBuffer = nullptr;
  IDirect3DSurface9* BackBufferDepth = nullptr;
  IDirect3DSurface9* OffscreenDepth = nullptr;
  D3DMATRIX Identity{};
  CResourcePool* Pool = nullptr;
  IDirect3DStateBlock9* DefaultStates = nullptr;

 private:
  bool CreateDevice();
};

extern CRenderer g_Renderer;
