/*
 * Keeps a surface's pixels in memory_, in a GL texture level or renderbuffer, or in both, and
 * moves them between the two. LockRect hands out a pointer into memory_, after reading back what
 * the GPU may have changed, and UnlockRect sends the result to GL through Upload. A system-memory
 * surface can also have a read-back pending in a pixel buffer, which Memory collects on first use.
 * A texture's level passes its reference and binding counts on to the texture.
 */
#include "platform/d3d9/surface.h"

#include <cstring>

#include "platform/d3d9/device.h"
#include "platform/d3d9/rect.h"
#include "platform/d3d9/texture_storage.h"

Surface::Surface(Device* device, IUnknown* container, DeviceChild* containerChild, const D3DSURFACE_DESC& desc,
                 const FormatInfo& format, GLStorage storage, bool lockable)
    : DeviceObject(device, containerChild == nullptr, container == nullptr),
      container_(container),
      containerChild_(containerChild),
      desc_(desc),
      format_(format),
      storage_(storage),
      lockable_(lockable) {
  // Surfaces with GL storage start without memory and get it on their first lock or compressed
  // upload.
  if (InSystemMemory()) memory_.assign(static_cast<size_t>(Pitch()) * FormatRows(format_, desc_.Height), 0);
}

Surface::~Surface() {
  if (readBackBuffer_) device_->DeleteBuffer(readBackBuffer_);
  if (!containerChild_) device_->DeleteSurfaceStorage(storage_); // a texture deletes its own GL storage
}

ULONG Surface::AddRef() { return containerChild_ ? container_->AddRef() : DeviceObject::AddRef(); }
ULONG Surface::Release() { return containerChild_ ? container_->Release() : DeviceObject::Release(); }

// Binding one level counts on its whole texture, which owns the GL storage.
void Surface::AddBinding() {
  if (containerChild_) {
    containerChild_->AddBinding();
  } else {
    DeviceObject::AddBinding();
  }
}

void Surface::ReleaseBinding() {
  if (containerChild_) {
    containerChild_->ReleaseBinding();
  } else {
    DeviceObject::ReleaseBinding();
  }
}

BYTE* Surface::Memory() {
  if (readBackPending_) {
    readBackPending_ = false;
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readBackBuffer_);
    // Mapping waits until GL has finished the copy. If it fails, memory_ keeps its earlier bytes.
    if (const void* pixels = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(memory_.size()), GL_MAP_READ_BIT)) {
      std::memcpy(memory_.data(), pixels, memory_.size());
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    }
    // With a pack buffer still bound, later pixel reads would take their pointer as an offset into
    // it.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    device_->GL().Count();
  }
  return memory_.data();
}

// The buffer is created once, at the size of memory_, and reused. It is left bound for the caller,
// who must issue the read before anything calls Memory, since the read-back counts as pending from
// here on.
void Surface::BindReadBackBuffer() {
  if (!readBackBuffer_) {
    glGenBuffers(1, &readBackBuffer_);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readBackBuffer_);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(memory_.size()), nullptr, GL_STREAM_READ);
  } else {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, readBackBuffer_);
  }
  readBackPending_ = true;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = desc_;
  return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) {
  LayerTime::Scope timed(device_->Time());
  if (!pLockedRect || locked_ || !lockable_) return D3DERR_INVALIDCALL;
  RECT rect = pRect ? *pRect : Whole(desc_);
  if (!Inside(rect, desc_)) return D3DERR_INVALIDCALL;
  // Tests both corners at once: left 4 and top 6 give 6, whose low two bits are not zero, so the
  // lock is refused.
  if (format_.Compressed && ((rect.left | rect.top) & 3)) return D3DERR_INVALIDCALL;
  if (memory_.empty()) memory_.assign(static_cast<size_t>(Pitch()) * FormatRows(format_, desc_.Height), 0);
  Memory(); // a read-back still under way lands first
  // Render targets and plain video-memory surfaces change on the GPU; the lock reads their pixels back.
  bool changesOnGpu = (desc_.Usage & D3DUSAGE_RENDERTARGET) ||
                      (desc_.Pool == D3DPOOL_DEFAULT && !(desc_.Usage & D3DUSAGE_DYNAMIC));
  // Other surfaces skip the read and show what memory_ already holds.
  if (!InSystemMemory() && changesOnGpu) device_->ReadSurface(*this, rect, memory_.data());
  locked_ = true;
  lockReadOnly_ = (Flags & D3DLOCK_READONLY) != 0;
  lockRect_ = rect;
  // Compressed offsets count blocks of 4 x 4. With 8-byte blocks, left 8 and top 4 give row 1 and
  // column offset 16.
  UINT rowOffset = format_.Compressed ? rect.top / 4 : rect.top;
  UINT columnOffset = format_.Compressed ? rect.left / 4 * format_.BytesPerBlock : rect.left * format_.BytesPerBlock;
  pLockedRect->Pitch = static_cast<INT>(Pitch());
  pLockedRect->pBits = memory_.data() + static_cast<size_t>(rowOffset) * Pitch() + columnOffset;
  return D3D_OK;
}

HRESULT Surface::UnlockRect() {
  LayerTime::Scope timed(device_->Time());
  if (!locked_) return D3DERR_INVALIDCALL;
  locked_ = false;
  // System memory has no GL copy to update, and a read-only lock promises no changes.
  if (InSystemMemory() || lockReadOnly_) return D3D_OK;
  // The whole surface goes up from memory_, whatever rectangle was locked: LockRect checks only
  // left and top against the blocks, so the other edges may fall inside one.
  if (format_.Compressed) {
    Upload(RECT{0, 0, static_cast<LONG>(desc_.Width), static_cast<LONG>(desc_.Height)}, memory_.data(), Pitch());
  } else {
    Upload(lockRect_, memory_.data() + static_cast<size_t>(lockRect_.top) * Pitch() + lockRect_.left * format_.BytesPerBlock,
           Pitch());
  }
  return D3D_OK;
}

void Surface::Attach(GLenum framebufferTarget, GLenum attachment) const {
  if (storage_.Renderbuffer) {
    glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, storage_.Renderbuffer);
  } else {
    glFramebufferTexture2D(framebufferTarget, attachment, storage_.Target, storage_.Texture, storage_.Level);
  }
}

void Surface::Upload(const RECT& rect, const BYTE* firstPixel, UINT pitch) {
  if (!storage_.Texture) return;
  GLStateCache& gl = device_->GL();
  // A cube face is a target for the image calls only; binding takes the cube map as a whole.
  GLenum bindTarget = storage_.Target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
  gl.BindTextureForUpload(bindTarget, storage_.Texture);
  if (format_.Compressed) {
    // GL reads the rectangle's blocks packed, row after row; rows of a narrower rectangle are packed first.
    const UINT rowBytes = FormatPitch(format_, rect.right - rect.left);
    const UINT rows = FormatRows(format_, rect.bottom - rect.top);
    std::vector<BYTE> packed;
    const BYTE* blocks = firstPixel;
    // A 16-pixel-wide rectangle of a 64-pixel-wide surface with 8-byte blocks has rows of 32 bytes
    // lying 128 apart, so they are gathered first.
    if (rowBytes != pitch) {
      packed.resize(static_cast<size_t>(rowBytes) * rows);
      for (UINT row = 0; row < rows; ++row) {
        std::memcpy(packed.data() + static_cast<size_t>(row) * rowBytes, firstPixel + static_cast<size_t>(row) * pitch,
                    rowBytes);
      }
      blocks = packed.data();
    }
    glCompressedTexSubImage2D(storage_.Target, storage_.Level, rect.left, rect.top, rect.right - rect.left,
                              rect.bottom - rect.top, format_.InternalFormat, static_cast<GLsizei>(rowBytes * rows),
                              blocks);
    // Nothing draws into compressed surfaces and GL gives their blocks back only a whole level at a time:
    // the blocks written are kept for locks to read.
    if (memory_.empty()) memory_.assign(static_cast<size_t>(Pitch()) * FormatRows(format_, desc_.Height), 0);
    BYTE* kept = memory_.data() + static_cast<size_t>(rect.top / 4) * Pitch() + rect.left / 4 * format_.BytesPerBlock;
    for (UINT row = 0; row < rows; ++row) {
      // The source may be memory_ itself, as when UnlockRect uploads, so the ranges can overlap
      // and memcpy would not do.
      std::memmove(kept + static_cast<size_t>(row) * Pitch(), blocks + static_cast<size_t>(row) * rowBytes, rowBytes);
    }
  } else {
    // GL counts the row length in pixels: a pitch of 256 bytes at 4 bytes each is 64. It is set
    // back to 0 below because the setting would otherwise carry over to other uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / format_.BytesPerBlock);
    glTexSubImage2D(storage_.Target, storage_.Level, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, format_.UploadFormat, format_.UploadType, firstPixel);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  }
  gl.Count();
  MarkWritten();
}

void Surface::MarkWritten() {
  // However level 0 is written (a lock, a surface update, a fill, a copy, a clear or a draw), generated levels
  // must follow.
  if (IsTextureLevel() && storage_.Level == 0) {
    // The cast holds only for a texture's level: a container without containerChild_ is the
    // device.
    StorageOf(static_cast<IDirect3DBaseTexture9*>(container_))->MarkLevelZeroChanged();
  }
}
