/*
 * Presents a BufferStorage through the Direct3D index buffer interface: locking passes straight to
 * the storage, while the object itself keeps only the format and pool it was created with.
 */
#pragma once
// IDirect3DIndexBuffer9 (16- or 32-bit indices).
#include "platform/d3d9/buffer_storage.h"
#include "platform/d3d9/device_object.h"

class IndexBuffer final : public DeviceObject<IDirect3DIndexBuffer9> {
 public:
  IndexBuffer(Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
      : DeviceObject(device), storage_(device, length, usage), format_(format), pool_(pool) {}

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override {
    return storage_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  }
  HRESULT Unlock() override { return storage_.Unlock(); }
  // A null `pDesc` is refused before anything is written. Usage and size are asked of the storage,
  // format and pool come from this object.
  HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = {format_, D3DRTYPE_INDEXBUFFER, storage_.Usage(), pool_, storage_.Size()};
    return D3D_OK;
  }

  GLuint Name() const { return storage_.Name(); }
  BufferStorage& Storage() { return storage_; }
  const BufferStorage& Storage() const { return storage_; }
  D3DFORMAT Format() const { return format_; }

 private:
  BufferStorage storage_;
  const D3DFORMAT format_;
  const D3DPOOL pool_;
};
