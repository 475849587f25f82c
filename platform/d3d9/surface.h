#pragma once
// IDirect3DSurface9: a level of a texture, a standalone render target or depth-stencil surface, or plain
// memory (D3DPOOL_SYSTEMMEM). Memory is laid out as Direct3D does: rows top first, Direct3D byte order.
#include <epoxy/gl.h>

#include <vector>

#include "platform/d3d9/device_object.h"
#include "platform/d3d9/format_table.h"

class Surface final : public DeviceObject<IDirect3DSurface9> {
 public:
  // Where the pixels live in GL: a texture level (Target = GL_TEXTURE_2D or a cube face) or a renderbuffer.
  // Both zero: system memory only.
  struct GLStorage {
    GLuint Texture = 0;
    GLenum Target = GL_TEXTURE_2D;
    GLint Level = 0;
    GLuint Renderbuffer = 0;
  };

  // A texture's level shares the texture's reference count (container, containerChild). The device's back
  // buffers and depth surface (container = the device, containerChild = null) count their own references from 0,
  // holding the device while the application holds any, and live while the device binds them. A standalone
  // surface (both null) starts with the caller's reference. Both own their GL storage.
  Surface(Device* device, IUnknown* container, DeviceChild* containerChild, const D3DSURFACE_DESC& desc,
          const FormatInfo& format, GLStorage storage, bool lockable);
  ~Surface() override;

  ULONG AddRef() override;
  ULONG Release() override;
  void AddBinding() override;
  void ReleaseBinding() override;

  D3DRESOURCETYPE GetType() override { return D3DRTYPE_SURFACE; }
  HRESULT GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT UnlockRect() override;

  const D3DSURFACE_DESC& Desc() const { return desc_; }
  const FormatInfo& Format() const { return format_; }
  const GLStorage& Storage() const { return storage_; }
  bool IsLocked() const { return locked_; }
  bool IsTextureLevel() const { return containerChild_ != nullptr; }
  bool InSystemMemory() const { return storage_.Texture == 0 && storage_.Renderbuffer == 0; }
  UINT Pitch() const { return FormatPitch(format_, desc_.Width); }
  // The bytes of a system-memory surface (GL-backed surfaces have none outside a lock), with a read-back still
  // under way collected first.
  BYTE* Memory();
  // Binds the pixel buffer a read-back into this system-memory surface goes to: GL copies the pixels while the
  // caller goes on, as Direct3D lets GetRenderTargetData finish lazily, and the first use of them waits. The
  // caller reads at offset 0 with the surface's pitch, then unbinds.
  void BindReadBackBuffer();
  // Attaches this surface to the bound framebuffer at `attachment`.
  void Attach(GLenum framebufferTarget, GLenum attachment) const;
  // Writes `rect` of the GL storage from Direct3D memory starting at its first pixel (its first block when
  // compressed; the rectangle then lies on blocks).
  void Upload(const RECT& rect, const BYTE* firstPixel, UINT pitch);
  // The GPU wrote the surface: a texture's generated levels are rebuilt before it is next sampled.
  void MarkWritten();

 private:
  IUnknown* const container_;
  DeviceChild* const containerChild_;
  const D3DSURFACE_DESC desc_;
  const FormatInfo& format_;
  const GLStorage storage_;
  const bool lockable_;
  std::vector<BYTE> memory_;
  GLuint readBackBuffer_ = 0;
  bool readBackPending_ = false;
  bool locked_ = false;
  bool lockReadOnly_ = false;
  RECT lockRect_{};
};
