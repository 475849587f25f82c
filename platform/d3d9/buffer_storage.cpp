#include "platform/d3d9/buffer_storage.h"

#include <algorithm>
#include <cstring>

#include "platform/d3d9/device.h"

// A dynamic buffer's contents are undefined until written, as in Direct3D, and the large rings the renderer
// streams through are written before every draw: neither copy is filled. Other buffers start as zeros.
BufferStorage::BufferStorage(Device* device, UINT size, DWORD usage)
    : device_(device), usage_(usage), size_(size),
      memory_((usage & D3DUSAGE_DYNAMIC) ? new BYTE[size] : new BYTE[size]()) {
  glGenBuffers(1, &name_);
  device_->GL().BindArrayBuffer(name_);
  const bool dynamic = (usage & D3DUSAGE_DYNAMIC) != 0;
  glBufferData(GL_ARRAY_BUFFER, size, dynamic ? nullptr : memory_.get(), dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
}

BufferStorage::~BufferStorage() { device_->DeleteBuffer(name_); }

HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags) {
  if (!data) return D3DERR_INVALIDCALL;
  if (offset == 0 && size == 0) size = Size();
  // Testing the offset first keeps the subtraction from wrapping: in a 100-byte buffer, offset 90
  // with size 20 fails because 20 > 10.
  if (offset > Size() || size > Size() - offset) return D3DERR_INVALIDCALL;
  if (locks_ == 0) {
    flags_ = flags;
    dirtyBegin_ = offset;
    dirtyEnd_ = offset + size;
  } else {
    flags_ &= flags; // a nested lock without NOOVERWRITE or DISCARD needs a plain update
    // The range covers the gaps too: locks of 0..16 and 64..80 upload 0..80.
    dirtyBegin_ = std::min(dirtyBegin_, offset);
    dirtyEnd_ = std::max(dirtyEnd_, offset + size);
  }
  ++locks_;
  *data = memory_.get() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
  LayerTime::Scope timed(device_->Time());
  if (locks_ == 0) return D3DERR_INVALIDCALL;
  if (--locks_ > 0) return D3D_OK;
  UploadLockedRange();
  return D3D_OK;
}

void BufferStorage::FlushLock() {
  if (locks_ == 0) return;
  UploadLockedRange();
  // The draw reads the storage just written: the rest of the lock must not orphan it.
  flags_ &= ~static_cast<DWORD>(D3DLOCK_DISCARD);
}

void BufferStorage::UploadLockedRange() {
  if ((flags_ & D3DLOCK_READONLY) || dirtyEnd_ == dirtyBegin_) return;
  GLStateCache& gl = device_->GL();
  gl.BindArrayBuffer(name_);
  UINT length = dirtyEnd_ - dirtyBegin_;
  bool dynamic = (usage_ & D3DUSAGE_DYNAMIC) != 0;
  if (dynamic && (flags_ & D3DLOCK_DISCARD)) {
    glBufferData(GL_ARRAY_BUFFER, Size(), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, dirtyBegin_, length, memory_.get() + dirtyBegin_);
    gl.Count();
  } else if (flags_ & D3DLOCK_NOOVERWRITE) {
    void* target = glMapBufferRange(GL_ARRAY_BUFFER, dirtyBegin_, length,
                                    GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (target) {
      std::memcpy(target, memory_.get() + dirtyBegin_, length);
      glUnmapBuffer(GL_ARRAY_BUFFER);
    } else {
      glBufferSubData(GL_ARRAY_BUFFER, dirtyBegin_, length, memory_.get() + dirtyBegin_);
    }
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, dirtyBegin_, length, memory_.get() + dirtyBegin_);
  }
  gl.Count();
}
