#pragma once
// The one global wrapper around the Direct3D 9 device: its creation and lifetime, the render target, the
// scene bracket and presentation.
#include <cstdint>

#include "base/display_settings.h"
#include "platform/d3d9/d3d9.h"

class CResourcePool;
struct TScreenVertex;

// One dynamic vertex ring of a fixed layout.
struct TDynamicBuffer {
  IDirect3DVertexBuffer9* VertexBuffer = nullptr;
  IDirect3DVertexDeclaration9* Declaration = nullptr;
  const D3DVERTEXELEMENT9* Elements = nullptr;
  uint32_t Stride = 0;
  uint32_t Capacity = 0;
  uint32_t Position = 0;
  uint32_t LastStart = 0;
};

// The shared ring of 16-bit indices.
struct TIndexRing {
  IDirect3DIndexBuffer9* IndexBuffer = nullptr;
  uint32_t Capacity = 0;
  uint32_t Position = 0;
  uint32_t LastStart = 0;
};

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
  // Rewinds every ring (the next lock of each discards), then makes the back buffer current.
  void BeginFrame();
  void Clear(bool target, bool depth, D3DCOLOR color, float z);
  void ApplyDefaultStates();
  void SetIdentityTransforms();
  void SetStageFilter(int stage, bool linear);
  void DisableStage(int stage);

  // Dynamic rings: format is a VertexFormat.
  void* LockVertices(int format, uint32_t count);
  void UnlockVertices(int format);
  uint16_t* LockIndices(uint32_t count);
  void UnlockIndices();
  void DrawLocked(int format, D3DPRIMITIVETYPE type, uint32_t primCount);
  void DrawLockedIndexed(int format, D3DPRIMITIVETYPE type, uint32_t primCount);

  // Screen-space quads in pixels; the current states, textures and shaders apply.
  void DrawQuad(const float p0[2], const float p1[2]);
  void DrawQuadUV(const float p0[2], const float p1[2], const float uv0[2], const float uv1[2]);
  void DrawFullscreenQuad();
  void DrawFullscreenQuadUV(const float uv0[2], const float uv1[2]);
  void DrawColorQuad(const float p0[2], const float p1[2], D3DCOLOR color, float z);
  static void FillQuadVertices(TScreenVertex out[6], const float p0[2], const float p1[2], D3DCOLOR color);

  void CreateVertexBuffers();
  void ReleaseVertexBuffers();
  void CreateIndexBuffer();
  void CreateDefaultStateBlock();

  TDynamicBuffer Buffers[4];
  TIndexRing Indices;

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
  void CreateVertexBuffer(TDynamicBuffer& buffer);
  void CreateIndexRing(uint32_t capacity);
};

extern CRenderer g_Renderer;
