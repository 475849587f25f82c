// Render targets and the operations that copy or fill surfaces without drawing.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d9/d3d_values.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/rect.h"

namespace {

// A rectangle with crossed edges counts as empty too, so any rectangle that gets past this check
// has a width and height of at least 1.
bool Empty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// A DXT1 block of one colour: both end colours the colour in 5:6:5 and every texel on the first. An alpha
// below one half gives texels of index 3 instead, which DXT1 keeps as transparent black.
void SolidDxt1Block(D3DCOLOR color, BYTE block[8]) {
  // D3DCOLOR holds alpha, red, green and blue from the top byte down. Adding 127 before dividing
  // by 255 rounds each channel to the nearest step. For 0xFFFF8000, red 255 gives 31, green 128
  // gives 8191 / 255 = 32 and blue gives 0, so rgb565 is 0xFC00, stored low byte first as 00 FC.
  const unsigned r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  const unsigned rgb565 = (r * 31 + 127) / 255 << 11 | (g * 63 + 127) / 255 << 5 | (b * 31 + 127) / 255;
  block[0] = block[2] = static_cast<BYTE>(rgb565 & 0xFF);
  block[1] = block[3] = static_cast<BYTE>(rgb565 >> 8);
  // With equal end colours DXT1 decodes in its three-colour mode, where index 3 is transparent
  // black. The byte 0xFF holds four texels of index 3 and 0x00 four of index 0.
  const BYTE indices = (color >> 24) >= 0x80 ? 0x00 : 0xFF;
  for (int i = 4; i < 8; ++i) block[i] = indices;
}

} // namespace

// Reads renderTarget_ without a null check, which SetRenderTarget supports by refusing a null
// surface.
RECT Device::TargetRect() const { return Whole(renderTarget_->Desc()); }

// False with no depth surface bound, so callers need no null check of their own. D3DFMT_D24S8 is
// the one format counted as having stencil; another such format would have to be added here for
// Clear and ApplyFramebuffer to treat it so.
bool Device::DepthHasStencil() const { return depthStencil_ && depthStencil_->Desc().Format == D3DFMT_D24S8; }

// Makes `surface` the sole attachment of a scratch framebuffer for a copy, fill or read. The
// binding is left in place afterwards: ApplyFramebuffer rebinds the drawing framebuffer each time
// it runs, so callers need not restore it.
void Device::BindScratchFramebuffer(GLenum target, GLuint framebuffer, const Surface& surface) {
  if (target == GL_READ_FRAMEBUFFER) {
    gl_.BindReadFramebuffer(framebuffer);
  } else {
    gl_.BindDrawFramebuffer(framebuffer);
  }
  bool depth = surface.Format().Depth;
  surface.Attach(target, depth ? GL_DEPTH_STENCIL_ATTACHMENT : GL_COLOR_ATTACHMENT0);
  // A colour and a depth surface never share a scratch framebuffer.
  if (depth) {
    // The framebuffer keeps its attachments between uses, so the other kind is detached here.
    // Otherwise a colour copy could meet a depth surface left from an earlier call, perhaps of
    // another size.
    glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  } else {
    glFramebufferRenderbuffer(target, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  }
  gl_.Count();
}

// Only index 0 exists, and null is refused, so a target cannot be unbound. The checks come before
// any change, so a failed call leaves the target, viewport and scissor as they were.
HRESULT Device::SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) {
  Surface* surface = static_cast<Surface*>(pRenderTarget);
  if (RenderTargetIndex != 0 || !surface || !surface->BelongsTo(this) ||
      !(surface->Desc().Usage & D3DUSAGE_RENDERTARGET)) {
    return D3DERR_INVALIDCALL;
  }
  renderTarget_ = surface;
  // Setting a render target resets the viewport and scissor rectangle to cover it, even while recording.
  const D3DSURFACE_DESC& desc = surface->Desc();
  state_.Viewport = {0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
  state_.ScissorRect = Whole(desc);
  dirty_ |= kDirtyFramebuffer | kDirtyViewport | kDirtyScissor | kDirtyFixedConstants;
  return D3D_OK;
}

HRESULT Device::GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) {
  if (!ppRenderTarget || RenderTargetIndex != 0) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and must release it.
  renderTarget_->AddRef();
  *ppRenderTarget = renderTarget_.Get();
  return D3D_OK;
}

HRESULT Device::SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) {
  Surface* surface = static_cast<Surface*>(pNewZStencil);
  if (surface && (!surface->BelongsTo(this) || !surface->Format().Depth)) return D3DERR_INVALIDCALL;
  // Setting the same surface again skips the dirty bit and so the reattachment at the next draw or
  // clear. Null passes the check above and unbinds the depth surface.
  if (depthStencil_.Get() == surface) return D3D_OK;
  depthStencil_ = surface;
  dirty_ |= kDirtyFramebuffer;
  return D3D_OK;
}

HRESULT Device::GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) {
  if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
  *ppZStencilSurface = depthStencil_.Get();
  // The out pointer has already been set to null when this error is returned.
  if (!*ppZStencilSurface) return D3DERR_NOTFOUND;
  (*ppZStencilSurface)->AddRef();
  return D3D_OK;
}

void Device::ApplyFramebuffer() {
  // The bind comes before the dirty test because copies and fills leave a scratch framebuffer
  // bound without setting kDirtyFramebuffer. The attachments belong to the framebuffer object and
  // survive that, so they are redone only when a surface changed.
  gl_.BindDrawFramebuffer(drawFramebuffer_);
  if (!(dirty_ & kDirtyFramebuffer)) return;
  renderTarget_->Attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
  // A depth surface without stencil goes to the depth attachment alone: the stencil attachment of a surface
  // bound before must go, or the framebuffer is incomplete and nothing draws.
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
  if (depthStencil_) {
    depthStencil_->Attach(GL_DRAW_FRAMEBUFFER, DepthHasStencil() ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT);
  }
  gl_.Count();
  dirty_ &= ~kDirtyFramebuffer;
}

// Validates everything first, then overrides the masks, depth and stencil state, and runs one
// glClear per rectangle with the scissor box as its bounds. No geometry is drawn.
HRESULT Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
  LayerTime::Scope timed(time_);
  if (Flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) return D3DERR_INVALIDCALL;
  if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depthStencil_) return D3DERR_INVALIDCALL;
  if ((Flags & D3DCLEAR_STENCIL) && !DepthHasStencil()) return D3DERR_INVALIDCALL;
  if (Count > 0 && !pRects) Count = 0; // a null list clears the whole viewport
  if (Count == 0 && pRects) return D3D_OK; // an empty list clears nothing
  ApplyFramebuffer();
  // Clears ignore the write masks but not the viewport, nor the scissor rectangle when it is enabled.
  gl_.SetColorMask(0xF);
  gl_.SetDepth(false, GL_LESS, true);
  GLStencilFace all;
  gl_.SetStencil(false, all, all);
  // The overrides above and the scissor boxes below replace what draws had set. These bits make
  // the next draw apply the device state again.
  dirty_ |= kDirtyRasterizer | kDirtyDepthStencil | kDirtyScissor;
  const D3DVIEWPORT9& vp = state_.Viewport;
  // The viewport may reach past the target, so it is cut to it first. The scissor rectangle and
  // the caller's rectangles can then only shrink the area.
  RECT area = Intersect(TargetRect(), RECT{static_cast<LONG>(vp.X), static_cast<LONG>(vp.Y),
                                           static_cast<LONG>(vp.X + vp.Width), static_cast<LONG>(vp.Y + vp.Height)});
  if (state_.RenderStates[D3DRS_SCISSORTESTENABLE]) area = Intersect(area, state_.ScissorRect);
  GLbitfield mask = 0;
  if (Flags & D3DCLEAR_TARGET) {
    float color[4];
    ColorToFloats(Color, color);
    glClearColor(color[0], color[1], color[2], color[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    glClearDepth(std::clamp(Z, 0.0f, 1.0f));
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (Flags & D3DCLEAR_STENCIL) {
    // The stencil buffer has 8 bits, so only the low byte of the value counts: 0x1FF clears to
    // 0xFF.
    glClearStencil(static_cast<GLint>(Stencil & 0xFF));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  DWORD rects = Count == 0 ? 1 : Count;
  // Without a list the loop runs once over the whole area. With a 640 x 480 area, a rectangle
  // (600, 400, 700, 500) is cut to (600, 400, 640, 480) and cleared with a 40 x 80 scissor box.
  // Rectangles wholly outside are skipped.
  for (DWORD i = 0; i < rects; ++i) {
    RECT r = area;
    if (Count > 0) r = Intersect(area, RECT{pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2});
    if (Empty(r)) continue;
    gl_.SetScissor(true, r.left, r.top, r.right - r.left, r.bottom - r.top);
    glClear(mask);
    gl_.Count();
  }
  // Marks colour writes only; a clear of depth or stencil alone leaves the target unmarked.
  if (Flags & D3DCLEAR_TARGET) renderTarget_->MarkWritten();
  return D3D_OK;
}

// Takes one of two paths after the checks: DXT1 surfaces get ready-made blocks through Upload, all
// others a scissored clear through the scratch framebuffer.
HRESULT Device::ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) {
  LayerTime::Scope timed(time_);
  Surface* surface = static_cast<Surface*>(pSurface);
  if (!surface) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& desc = surface->Desc();
  // Render targets and plain video-memory surfaces only; not levels of textures that are no render targets.
  bool renderTarget = (desc.Usage & D3DUSAGE_RENDERTARGET) != 0;
  bool blocks = desc.Format == D3DFMT_DXT1;
  if (desc.Pool != D3DPOOL_DEFAULT || surface->Format().Depth || (surface->Format().Compressed && !blocks) ||
      (!renderTarget && surface->IsTextureLevel())) {
    return D3DERR_INVALIDCALL;
  }
  RECT rect = pRect ? *pRect : Whole(desc);
  if (!Inside(rect, desc) || (blocks && !OnBlocks(rect, desc))) return D3DERR_INVALIDCALL;
  if (blocks) {
    // Compressed surfaces cannot be drawn into: the blocks are written.
    BYTE block[8];
    SolidDxt1Block(color, block);
    const UINT pitch = FormatPitch(surface->Format(), rect.right - rect.left);
    std::vector<BYTE> data(static_cast<size_t>(pitch) * FormatRows(surface->Format(), rect.bottom - rect.top));
    // Each 8-byte step receives the same block, so the buffer needs no row handling. This relies
    // on its size being a multiple of 8, as rows of whole DXT1 blocks are.
    for (size_t at = 0; at < data.size(); at += sizeof(block)) std::memcpy(&data[at], block, sizeof(block));
    surface->Upload(rect, data.data(), pitch);
    return D3D_OK;
  }
  BindScratchFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_, *surface);
  gl_.SetColorMask(0xF);
  gl_.SetScissor(true, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  float value[4];
  ColorToFloats(color, value);
  // glClearBufferfv takes its value directly and leaves the glClearColor state alone, but it obeys
  // the colour mask and the scissor box, which is why both are set first.
  glClearBufferfv(GL_COLOR, 0, value);
  gl_.Count();
  surface->MarkWritten();
  dirty_ |= kDirtyRasterizer | kDirtyScissor;
  return D3D_OK;
}

// Copies between two different surfaces in video memory with a framebuffer blit, scaling if the
// rectangles differ in size. All rules are checked before the first GL call, so a refused copy
// changes nothing.
HRESULT Device::StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                            IDirect3DSurface9* pDestSurface, const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) {
  LayerTime::Scope timed(time_);
  Surface* source = static_cast<Surface*>(pSourceSurface);
  Surface* dest = static_cast<Surface*>(pDestSurface);
  if (!source || !dest || source == dest) return D3DERR_INVALIDCALL;
  if (Filter != D3DTEXF_NONE && Filter != D3DTEXF_POINT && Filter != D3DTEXF_LINEAR) return D3DERR_INVALIDCALL;
  const D3DSURFACE_DESC& sd = source->Desc();
  const D3DSURFACE_DESC& dd = dest->Desc();
  if (sd.Pool != D3DPOOL_DEFAULT || dd.Pool != D3DPOOL_DEFAULT || source->InSystemMemory() ||
      source->Format().Compressed || dest->Format().Compressed) {
    return D3DERR_INVALIDCALL;
  }
  RECT sr = pSourceRect ? *pSourceRect : Whole(sd);
  RECT dr = pDestRect ? *pDestRect : Whole(dd);
  if (!Inside(sr, sd) || !Inside(dr, dd)) return D3DERR_INVALIDCALL;
  bool depth = source->Format().Depth;
  // Only the sizes matter, not the positions: 64 x 64 to 128 x 64 is stretched, while an
  // equal-sized copy to another corner is not.
  bool stretched = sr.right - sr.left != dr.right - dr.left || sr.bottom - sr.top != dr.bottom - dr.top;
  if (depth != dest->Format().Depth) return D3DERR_INVALIDCALL;
  // Depth surfaces are copied whole: rectangles may be given, but only as the whole surfaces.
  if (depth && (stretched || !SameRect(sr, Whole(sd)) || !SameRect(dr, Whole(dd)) || sd.Format != dd.Format || inScene_)) {
    return D3DERR_INVALIDCALL;
  }
  // Destinations are render targets, or plain surfaces copied from plain surfaces without scaling.
  bool destIsTarget = (dd.Usage & D3DUSAGE_RENDERTARGET) != 0;
  bool sourceIsPlain = !source->IsTextureLevel() && !(sd.Usage & D3DUSAGE_RENDERTARGET);
  if (!depth && !destIsTarget && (dest->IsTextureLevel() || !sourceIsPlain || stretched)) return D3DERR_INVALIDCALL;
  BindScratchFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_, *source);
  BindScratchFramebuffer(GL_DRAW_FRAMEBUFFER, scratchFramebuffer_, *dest);
  // Blits obey the scissor test.
  gl_.SetScissor(false, 0, 0, 0, 0);
  dirty_ |= kDirtyScissor;
  GLbitfield mask = depth ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT;
  // OpenGL rejects a linear blit that includes depth or stencil, so depth copies use GL_NEAREST
  // whatever the filter. NONE and POINT also map to GL_NEAREST.
  glBlitFramebuffer(sr.left, sr.top, sr.right, sr.bottom, dr.left, dr.top, dr.right, dr.bottom, mask,
                    Filter == D3DTEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST);
  gl_.Count();
  dest->MarkWritten();
  return D3D_OK;
}

// `memory` stands for the start of the whole surface, not of `rect`. It is a plain address, or an
// offset when a pixel pack buffer is bound, as GetRenderTargetData uses it.
void Device::ReadSurface(const Surface& surface, const RECT& rect, BYTE* memory) {
  const FormatInfo& format = surface.Format();
  // Compressed surfaces keep their blocks in memory (see Surface::Upload); depth is never read.
  if (format.Compressed || format.Depth) return;
  BindScratchFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_, surface);
  UINT pitch = surface.Pitch();
  // GL counts the row length in pixels, so the pitch is divided by the pixel size: 1024 bytes at 4
  // bytes per pixel gives 256. It goes back to 0 below so that other reads are not affected.
  glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / format.BytesPerBlock));
  BYTE* first = memory + static_cast<size_t>(rect.top) * pitch + rect.left * format.BytesPerBlock;
  glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, format.UploadFormat,
               format.UploadType, first);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  gl_.Count();
}

HRESULT Device::GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) {
  LayerTime::Scope timed(time_);
  Surface* source = static_cast<Surface*>(pRenderTarget);
  Surface* dest = static_cast<Surface*>(pDestSurface);
  if (!source || !dest || !(source->Desc().Usage & D3DUSAGE_RENDERTARGET) || !dest->InSystemMemory() ||
      dest->IsLocked()) {
    return D3DERR_INVALIDCALL;
  }
  const D3DSURFACE_DESC& sd = source->Desc();
  const D3DSURFACE_DESC& dd = dest->Desc();
  if (sd.Width != dd.Width || sd.Height != dd.Height || sd.Format != dd.Format) return D3DERR_INVALIDCALL;
  // This must come before ReadSurface, whose null pointer then means an offset into the buffer.
  // The unbinding afterwards matters as much: with a pack buffer still bound, a later read into
  // ordinary memory would take its address as an offset.
  dest->BindReadBackBuffer();
  ReadSurface(*source, Whole(sd), nullptr); // at offset 0 of the pixel buffer
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  return D3D_OK;
}

HRESULT Device::UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) {
  LayerTime::Scope timed(time_);
  Surface* source = static_cast<Surface*>(pSourceSurface);
  Surface* dest = static_cast<Surface*>(pDestinationSurface);
  if (!source || !dest || !source->InSystemMemory() || dest->Desc().Pool != D3DPOOL_DEFAULT ||
      dest->Storage().Texture == 0 || source->IsLocked() || dest->IsLocked() ||
      source->Desc().Format != dest->Desc().Format) {
    return D3DERR_INVALIDCALL;
  }
  const D3DSURFACE_DESC& sd = source->Desc();
  const D3DSURFACE_DESC& dd = dest->Desc();
  RECT sr = pSourceRect ? *pSourceRect : Whole(sd);
  POINT at = pDestPoint ? *pDestPoint : POINT{0, 0};
  // The destination has the size of the source rectangle, as nothing is scaled here. Inside then
  // rejects a point that would push it over the edge.
  RECT dr{at.x, at.y, at.x + (sr.right - sr.left), at.y + (sr.bottom - sr.top)};
  if (!Inside(sr, sd) || !Inside(dr, dd)) return D3DERR_INVALIDCALL;
  const FormatInfo& format = source->Format();
  // Compressed surfaces are copied in whole 4 x 4 blocks.
  if (format.Compressed && (!OnBlocks(sr, sd) || !OnBlocks(dr, dd))) return D3DERR_INVALIDCALL;
  const UINT row = format.Compressed ? sr.top / 4 : sr.top;
  const UINT column = format.Compressed ? sr.left / 4 : sr.left;
  // Rows and columns are counted in blocks for compressed formats. For DXT1, with 8 bytes per
  // block, a rectangle starting at left 4, top 8 begins at 2 * pitch + 8. The source pitch goes
  // along to Upload because the rows of a partial rectangle are not adjacent in memory.
  const BYTE* first = source->Memory() + static_cast<size_t>(row) * source->Pitch() + column * format.BytesPerBlock;
  dest->Upload(dr, first, source->Pitch());
  return D3D_OK;
}
