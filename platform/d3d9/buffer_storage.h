#pragma once
// The GL buffer behind vertex and index buffers. Locks hand out a copy kept in memory; Unlock sends the locked
// range to GL the way the lock flags allow: DISCARD orphans the old storage, NOOVERWRITE writes without waiting
// for draws that may still read the buffer.
#include <epoxy/gl.h>

#include <memory>

#include "platform/d3d9/d3d9types.h"

class Device;

class BufferStorage {
 public:
  BufferStorage(Device* device, UINT size, DWORD usage);
  ~BufferStorage();
  BufferStorage(const BufferStorage&) = delete;
  BufferStorage& operator=(const BufferStorage&) = delete;

  HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT Unlock();
  // A draw issued while the buffer is locked sees what was written into the lock so far, as in Direct3D.
  void FlushLock();
  // The buffer's contents as last written through locks.
  const BYTE* Contents() const { return memory_.get(); }
  GLuint Name() const { return name_; }
  UINT Size() const { return size_; }
  DWORD Usage() const { return usage_; }

 private:
  Device* const device_;
  const DWORD usage_;
  GLuint name_ = 0;
  const UINT size_;
  std::unique_ptr<BYTE[]> memory_;
  void UploadLockedRange();

  UINT locks_ = 0;
  UINT dirtyBegin_ = 0, dirtyEnd_ = 0;
  DWORD flags_ = 0;
};
