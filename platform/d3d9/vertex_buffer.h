/*
 * Presents a BufferStorage as a Direct3D vertex buffer: locking, size, usage and GL name all come
 * from the storage, and Lock and Unlock return its results unchanged. The vertex format and pool
 * are fixed at construction and only reported back through GetDesc; they do not affect how the
 * storage is created.
 */
#pragma once
// IDirect3DVertexBuffer9.
#include "platform/d3d9/buffer_storage.h"
#include "platform/d3d9/device_object.h"

class VertexBuffer final : public DeviceObject<IDirect3DVertexBuffer9> {
 public:
  VertexBuffer(Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
      : DeviceObject(device), storage_(device, length, usage), fvf_(fvf), pool_(pool) {}

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
  HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override {
    return storage_.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  }
  HRESULT Unlock() override { return storage_.Unlock(); }
  HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    *pDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, storage_.Usage(), pool_, storage_.Size(), fvf_};
    return D3D_OK;
  }

  GLuint Name() const { return storage_.Name(); }
  BufferStorage& Storage() { return storage_; }
  const BufferStorage& Storage() const { return storage_; }
  UINT Size() const { return storage_.Size(); }

 private:
  BufferStorage storage_;
  const DWORD fvf_;
  const D3DPOOL pool_;
};
