/*
 * Holds a shader's DWORD stream and its parsed form unchanged for the object's lifetime, and has
 * the device drop the compiled stages when it is destroyed.
 */
#pragma once
// IDirect3DVertexShader9 and IDirect3DPixelShader9: a parsed ShaderCode; the device compiles and links it.
#include <cstdint>
#include <vector>

#include "platform/d3d9/device_object.h"
#include "platform/d3d9/shader_code.h"

// Tells the device that a shader's compiled GL objects can go.
void DeviceForgetShader(Device* device, uint64_t shaderId);

template <class Interface>
class Shader final : public DeviceObject<Interface> {
 public:
  Shader(Device* device, uint64_t id, std::vector<DWORD> function, ShaderCode code)
      : DeviceObject<Interface>(device), id_(id), function_(std::move(function)), code_(std::move(code)) {}
  ~Shader() override { DeviceForgetShader(this->device_, id_); }

  // With null pData only the size is reported, so a caller can ask first and then pass a large
  // enough buffer; 30 DWORDs give 120 bytes.
  HRESULT GetFunction(void* pData, UINT* pSizeOfData) override {
    if (!pSizeOfData) return D3DERR_INVALIDCALL;
    UINT bytes = static_cast<UINT>(function_.size() * sizeof(DWORD));
    if (pData) {
      if (*pSizeOfData < bytes) return D3DERR_INVALIDCALL;
      std::copy(function_.begin(), function_.end(), static_cast<DWORD*>(pData));
    }
    *pSizeOfData = bytes;
    return D3D_OK;
  }

  uint64_t Id() const { return id_; }
  const ShaderCode& Code() const { return code_; }

 private:
  // Keys the program cache, whose Forget looks among vertex and pixel shaders alike, so the two
  // kinds must not share an id.
  const uint64_t id_;
  const std::vector<DWORD> function_;
  const ShaderCode code_;
};

using VertexShader = Shader<IDirect3DVertexShader9>;
using PixelShader = Shader<IDirect3DPixelShader9>;
