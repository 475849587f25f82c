// IDirect3D9: the entry point that reports the desktop mode and creates devices.
#include "platform/d3d9/device.h"
#include "platform/system/window.h"

namespace {

class Direct3D9 final : public IDirect3D9 {
 public:
  ULONG AddRef() override { return ++refs_; }
  // The object deletes itself at zero, so it has to be created with new. The count is returned
  // from a local because refs_ is gone after the delete.
  ULONG Release() override {
    if (refs_ == 0) return 0;
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override {
    if (!pMode || Adapter != D3DADAPTER_DEFAULT) return D3DERR_INVALIDCALL;
    int width = 0, height = 0, refreshRate = 0;
    SysGetDesktopMode(width, height, refreshRate);
    *pMode = {static_cast<UINT>(width), static_cast<UINT>(height), static_cast<UINT>(refreshRate), D3DFMT_X8R8G8B8};
    return D3D_OK;
  }

  HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD,
                       D3DPRESENT_PARAMETERS* pPresentationParameters,
                       IDirect3DDevice9** ppReturnedDeviceInterface) override {
    if (!pPresentationParameters || !ppReturnedDeviceInterface || Adapter != D3DADAPTER_DEFAULT) {
      return D3DERR_INVALIDCALL;
    }
    *ppReturnedDeviceInterface = nullptr;
    // The caller's pointer is already null here, so this failure leaves no stale device behind;
    // the argument check above returns without writing to it.
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // The window in the parameters wins, and the focus window serves only when that is null.
    HWND window = pPresentationParameters->hDeviceWindow ? pPresentationParameters->hDeviceWindow : hFocusWindow;
    return Device::Create(this, window, *pPresentationParameters, ppReturnedDeviceInterface);
  }

 private:
  // Starts at one, the reference that Direct3DCreate9 hands to its caller.
  ULONG refs_ = 1;
};

} // namespace

IDirect3D9* Direct3DCreate9(UINT SDKVersion) {
  // A caller built against another SDK version gets null instead of an object.
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  return new Direct3D9();
}
