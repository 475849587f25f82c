/*
 * Creates the Direct3D device and everything tied to it, and takes it all down again. Init builds
 * in layers: Direct3D, the device, the surfaces and buffers, the resource pool, then the shader
 * constants and image passes that rely on the pool. RestoreDeviceObjects and ReleaseDeviceObjects
 * form a pair that can also run while the pool stays alive, so that ids held elsewhere keep their
 * meaning. Shutdown undoes the layers and releases the device near the end.
 */
#include "render/renderer.h"

#include <algorithm>

#include "base/log.h"
#include "render/post_process.h"
#include "render/release.h"
#include "render/resource_pool.h"
#include "render/shader_constants.h"

CRenderer g_Renderer;

namespace {

D3DMATRIX IdentityMatrix() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

} // namespace

CRenderer::CRenderer() : Identity(IdentityMatrix()) {}

bool CRenderer::Init(const TDisplaySettings* settings, HWND window) {
  // Must come before the assignment below, which overwrites the pointers and would lose the
  // objects they hold. The temporary's own destructor does nothing, since its Created is false.
  Shutdown();
  *this = CRenderer();
  Window = window;

  Direct3D = Direct3DCreate9(D3D_SDK_VERSION);
  if (!Direct3D) {
    LogPrint("ERR: Can't initialize Direct3D9\n");
    return false;
  }
  // Set before the device exists, so that Shutdown also releases Direct3D when CreateDevice fails.
  Created = true;
  Settings = *settings;
  if (!CreateDevice()) return false;
  // The pool does not exist yet, so its part is skipped here. This call must precede
  // InitPostProcess, which reads the target size set at its end.
  RestoreDeviceObjects();
  Pool = new CResourcePool();
  Pool->Init();
  // The image passes reach the pool through this global, so it has to be set before
  // InitPostProcess.
  g_Pool = Pool;
  InitShaderConstants();
  InitPostProcess(this);
  return true;
}

bool CRenderer::CreateDevice() {
  DeviceReady = false;
  ScreenWidth = Settings.Width;
  ScreenHeight = Settings.Height;
  // Without a window there is no desktop to match, and asking for its mode would connect to the display.
  if (Window)
    Direct3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &DesktopMode);
  else
    DesktopMode.Format = D3DFMT_X8R8G8B8;

  D3DPRESENT_PARAMETERS params{};
  params.BackBufferWidth = Settings.Width;
  params.BackBufferHeight = Settings.Height;
  // A windowed back buffer takes the desktop's format, while full screen chooses its own.
  params.BackBufferFormat = Settings.FullScreen ? D3DFMT_X8R8G8B8 : DesktopMode.Format;
  params.BackBufferCount = 1;
  params.MultiSampleType = D3DMULTISAMPLE_NONE;
  params.MultiSampleQuality = 0;
  params.SwapEffect = D3DSWAPEFFECT_DISCARD;
  params.hDeviceWindow = Window;
  params.Windowed = !Settings.FullScreen;
  params.EnableAutoDepthStencil = TRUE;
  params.AutoDepthStencilFormat = D3DFMT_D24S8;
  params.Flags = Settings.LockableBackBuffer ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
  params.FullScreen_RefreshRateInHz = 0;
  params.PresentationInterval = Settings.FullScreen ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_DEFAULT;

  HRESULT hr = Direct3D->CreateDevice(Settings.Adapter, D3DDEVTYPE_HAL, Window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                      &params, &Device);
  if (FAILED(hr)) {
    LogPrint("ERR: Failed to create Direct3D9 device\nDXErrorStr  = %s\n", DXErrorName(hr));
    return false;
  }
  DeviceReady = true;
  return true;
}

void CRenderer::RestoreDeviceObjects() {
  HRESULT hr = Device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &BackBuffer);
  if (FAILED(hr)) LogPrint("Error: Can't get BackBuffer surface\nDXErrorStr  = %s\n", DXErrorName(hr));
  hr = Device->GetDepthStencilSurface(&BackBufferDepth);
  if (FAILED(hr)) LogPrint("Error: Can't get DepthStencil surface\nDXErrorStr  = %s\n", DXErrorName(hr));
  // Shared by every texture target, so at least the screen's size: a smaller one leaves a screen-sized target
  // undrawn past its edge.
  hr = Device->CreateDepthStencilSurface(std::max(1024, ScreenWidth), std::max(1024, ScreenHeight), D3DFMT_D24S8,
                                         D3DMULTISAMPLE_NONE, 0, TRUE, &OffscreenDepth, nullptr);
  if (FAILED(hr))
    LogPrint("Error: Can't create the offscreen DepthStencil buffer\nDXErrorStr  = %s\n", DXErrorName(hr));
  CreateVertexBuffers();
  CreateIndexBuffer();
  CreateDefaultStateBlock();
  Device->SetRenderState(D3DRS_CLIPPING, TRUE);
  if (Pool) {
    // Sizes first: the pool then re-creates the work targets at the new size, not the old one.
    ResizeWorkTargets(this);
    Pool->RestoreDeviceResources();
  }
  // CurrentTarget starts at 0, not -1, so during Init this switch is not skipped as already done
  // and fills in the target size and viewport.
  SetRenderTarget(-1);
}

void CRenderer::ReleaseDeviceObjects() {
  if (Pool) Pool->ReleaseDeviceResources();
  ReleaseAndClear(DefaultStates);
  ReleaseAndClear(BackBuffer);
  ReleaseAndClear(BackBufferDepth);
  ReleaseAndClear(OffscreenDepth);
  ReleaseVertexBuffers();
}

void CRenderer::Shutdown() {
  if (!Created) return;
  // Device is still null if its creation failed; the steps below cope with a missing pool as well.
  if (Device) ReleaseDeviceObjects();
  FreePostProcess();
  FreeShaderConstants();
  delete Pool;
  Pool = nullptr;
  g_Pool = nullptr;
  ReleaseAndClear(Device);
  ReleaseAndClear(Direct3D);
  Created = false;
}

void CRenderer::Present() {
  if (Device) Device->Present(nullptr, nullptr, nullptr, nullptr);
}

void CRenderer::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) {
  // Viewport stores edges, not sizes, so right and bottom lie one past the last pixel. Aspect
  // follows the whole target, even for a smaller viewport: 1920 x 1080 gives 1.78.
  Viewport = {x, y, x + width, y + height};
  Aspect = static_cast<float>(TargetWidth) / static_cast<float>(TargetHeight);
  MinZ = minZ;
  MaxZ = maxZ;
  D3DVIEWPORT9 vp{static_cast<DWORD>(x), static_cast<DWORD>(y), static_cast<DWORD>(width),
                  static_cast<DWORD>(height), minZ, maxZ};
  Device->SetViewport(&vp);
}
