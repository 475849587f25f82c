/*
 * Implements ID3DXBuffer as a byte vector with a reference count, and wraps message text in such
 * buffers.
 */
#include "platform/d3dx9/d3dx9buffer.h"

#include <algorithm>
#include <vector>

namespace {

class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(DWORD size) : Bytes(size) {}
  ULONG AddRef() override { return ++References; }
  ULONG Release() override {
    ULONG left = --References;
    if (left == 0) delete this;
    return left;
  }
  void* GetBufferPointer() override { return Bytes.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(Bytes.size()); }

 private:
  std::vector<BYTE> Bytes;
  // Starts at 1: the creator owns the first reference, and the Release that reaches 0 deletes the
  // object.
  ULONG References = 1;
};

} // namespace

HRESULT D3DXCreateBuffer(DWORD NumBytes, LPD3DXBUFFER* ppBuffer) {
  if (!ppBuffer) return D3DERR_INVALIDCALL;
  *ppBuffer = new Buffer(NumBytes);
  return D3D_OK;
}

LPD3DXBUFFER CreateTextBuffer(const std::string& text) {
  if (text.empty()) return nullptr;
  LPD3DXBUFFER buffer = nullptr;
  // One byte more for the NUL, so "abc" makes a buffer of 4 bytes.
  D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), &buffer);
  std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(buffer->GetBufferPointer()));
  return buffer;
}
