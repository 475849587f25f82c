#pragma once
// ID3DXBuffer: a reference-counted block of bytes (compiled shader code, error and warning text).
#include <string>

#include "platform/d3d9/d3d9.h"

class ID3DXBuffer : public IUnknown {
 public:
  virtual void* GetBufferPointer() = 0;
  virtual DWORD GetBufferSize() = 0;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer);

// A buffer holding `text` and its terminating NUL, as D3DX returns messages; null when text is empty.
LPD3DXBUFFER CreateTextBuffer(const std::string& text);
