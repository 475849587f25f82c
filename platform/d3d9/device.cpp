/*
 * Starts and ends a Direct3D 9 device on OpenGL and makes its textures, buffers and surfaces.
 * Create vets the parameters and obtains a context; the constructor then builds the GL objects and
 * the back buffer chain, resets the shadow state and draws test quads to settle how edge ties
 * fall. The resource methods check their arguments first and build an object only once nothing can
 * be refused. GL names that the state cache tracks are forgotten there before they are deleted.
 * Code that changes GL behind the shadow state, as Present does, raises dirty flags so that the
 * next draw restores it.
 */
#include "platform/d3d9/device.h"

#include <epoxy/gl.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/d3d9/cube_texture.h"
#include "platform/d3d9/gl_recorder.h"
#include "platform/d3d9/state_block.h"
#include "platform/d3d9/texture.h"

// Converting to the base class needs the full definition of Device; code that has only a forward
// declaration can call this instead.
IDirect3DDevice9* DeviceInterface(Device* device) { return device; }

namespace {

// Larger surfaces are refused rather than allocated.
constexpr UINT kMaxSurfaceSize = 8192;

// The constructor dereferences FindFormat's result for the back buffer without a test, so a format
// added here must also be in the format table.
bool IsBackBufferFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
         format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5;
}

// Makes a texture with a single level and returns its name, which the caller owns. The texture
// stays bound through the cache.
GLuint CreateColorTexture(GLStateCache& gl, const FormatInfo& format, UINT width, UINT height) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  gl.BindTextureForUpload(GL_TEXTURE_2D, texture);
  // GL expects a long mip chain by default; without this limit the lone level would count as
  // incomplete under a mipmapping filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, format.Swizzle);
  if (format.Compressed) {
    // Compressed storage is made from data: zero blocks.
    std::vector<BYTE> zeros(static_cast<size_t>(FormatPitch(format, width)) * FormatRows(format, height), 0);
    // GL rejects the call unless the byte count is exactly what the format and size require, hence
    // pitch times rows rather than a rounded size.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format.InternalFormat, width, height, 0,
                           static_cast<GLsizei>(zeros.size()), zeros.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, format.InternalFormat, width, height, 0, format.UploadFormat, format.UploadType,
                 nullptr);
  }
  return texture;
}

// The renderbuffer is bound directly, not through the state cache, so DeleteSurfaceStorage has
// nothing to forget when it deletes one.
GLuint CreateDepthRenderbuffer(const FormatInfo& format, UINT width, UINT height) {
  GLuint renderbuffer = 0;
  glGenRenderbuffers(1, &renderbuffer);
  glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
  glRenderbufferStorage(GL_RENDERBUFFER, format.InternalFormat, width, height);
  return renderbuffer;
}

// The back buffer and the automatic depth stencil have the device as container; created ones have none.
Surface* NewRenderTarget(Device* device, IUnknown* container, const FormatInfo& format, UINT width, UINT height,
                         bool lockable) {
  // Colour surfaces fill in Texture and depth surfaces Renderbuffer; the other name stays 0, which
  // is how DeleteSurfaceStorage tells what to delete.
  Surface::GLStorage storage;
  storage.Texture = CreateColorTexture(device->GL(), format, width, height);
  D3DSURFACE_DESC desc{format.Format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
                       width, height};
  return new Surface(device, container, nullptr, desc, format, storage, lockable);
}

// The last constructor argument is false: depth surfaces made here are not lockable.
Surface* NewDepthStencil(Device* device, IUnknown* container, const FormatInfo& format, UINT width, UINT height) {
  Surface::GLStorage storage;
  storage.Renderbuffer = CreateDepthRenderbuffer(format, width, height);
  D3DSURFACE_DESC desc{format.Format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, D3DMULTISAMPLE_NONE, 0,
                       width, height};
  return new Surface(device, container, nullptr, desc, format, storage, false);
}

} // namespace

// Works on a copy of the parameters, so the caller's structure keeps its values, and writes the
// device pointer only on success. Bad arguments are refused before a context is created.
HRESULT Device::Create(IDirect3D9* direct3D, HWND window, const D3DPRESENT_PARAMETERS& parameters,
                       IDirect3DDevice9** device) {
  D3DPRESENT_PARAMETERS p = parameters;
  if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  // A zero size is refused, not taken from the window. Counts 0 to 3 pass; 0 becomes 1 further
  // down.
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0 || p.BackBufferWidth > kMaxSurfaceSize ||
      p.BackBufferHeight > kMaxSurfaceSize || !IsBackBufferFormat(p.BackBufferFormat) || p.BackBufferCount > 3) {
    return D3DERR_INVALIDCALL;
  }
  // Checked here because the constructor can't report failure and dereferences the format it looks
  // up.
  if (p.EnableAutoDepthStencil) {
    const FormatInfo* depth = FindFormat(p.AutoDepthStencilFormat);
    if (!depth || !depth->Depth) return D3DERR_INVALIDCALL;
  }
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  std::unique_ptr<GLContext> context = window ? GLContext::CreateForWindow(window) : GLContext::CreateHeadless();
  if (!context) return D3DERR_NOTAVAILABLE;
  // The version is ten times the major number plus the minor: 3.3 gives 33, while 3.2 gives 32 and
  // is turned away. The context is freed on return.
  if (epoxy_gl_version() < 33) {
    std::fprintf(stderr, "ERR: OpenGL 3.3 is needed, the context offers %d.%d\n", epoxy_gl_version() / 10,
                 epoxy_gl_version() % 10);
    return D3DERR_NOTAVAILABLE;
  }
  // The constructor takes the front of the chain, so there must be at least one back buffer.
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  *device = new Device(direct3D, window, std::move(context), p);
  return D3D_OK;
}

Device::Device(IDirect3D9* direct3D, HWND window, std::unique_ptr<GLContext> context,
               const D3DPRESENT_PARAMETERS& parameters)
    : direct3D_(direct3D), window_(window), context_(std::move(context)), parameters_(parameters) {
  direct3D_->AddRef();
  context_->MakeCurrent();
  // Recording has to start before the first GL object is made, or a replay would lack the objects
  // its frame uses.
  if (GLRecorder::NewDevicesRecorded()) GLRecorder::Start(this, *context_);
  // Full-screen presentation waits for the vertical blank; windowed presentation does not.
  context_->SetSwapInterval(parameters_.PresentationInterval == D3DPRESENT_INTERVAL_ONE ||
                                    (!parameters_.Windowed &&
                                     parameters_.PresentationInterval == D3DPRESENT_INTERVAL_DEFAULT)
                                ? 1
                                : 0);
  programs_ = std::make_unique<ProgramCache>(gl_);
  CreateGLObjects();
  UINT width = parameters_.BackBufferWidth, height = parameters_.BackBufferHeight;
  bool lockable = (parameters_.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  // Every back buffer of the chain can be had; draws go to the first, which Present shows.
  for (UINT i = 0; i < parameters_.BackBufferCount; ++i) {
    backBuffers_.push_back(
        NewRenderTarget(this, this, *FindFormat(parameters_.BackBufferFormat), width, height, lockable));
    // Balanced by ReleaseBinding in the destructor.
    backBuffers_.back()->AddBinding();
  }
  backBuffer_ = backBuffers_.front();
  if (parameters_.EnableAutoDepthStencil) {
    autoDepthStencil_ = NewDepthStencil(this, this, *FindFormat(parameters_.AutoDepthStencilFormat), width, height);
    autoDepthStencil_->AddBinding();
  }
  // The probe draws through the ordinary device calls, so it needs the targets above and a
  // complete default state first.
  ResetState();
  ProbeFillConvention();
}

void Device::CreateGLObjects() {
  glGenVertexArrays(1, &vertexArray_);
  // A core profile context draws nothing without a vertex array object bound.
  glBindVertexArray(vertexArray_);
  glGenFramebuffers(1, &drawFramebuffer_);
  glGenFramebuffers(1, &readFramebuffer_);
  glGenFramebuffers(1, &scratchFramebuffer_);
  glGenBuffers(1, &userVertexBuffer_);
  glGenBuffers(1, &userIndexBuffer_);
  // Direct3D keeps filtering and addressing per sampler, not per texture. A sampler object on each
  // unit overrides the texture's own parameters and gives the same split.
  glGenSamplers(kMaxSamplers, samplers_);
  for (int unit = 0; unit < kMaxSamplers; ++unit) gl_.BindSampler(unit, samplers_[unit]);

  uniforms_ = std::make_unique<UniformRing>();

  // Lets the vertex shader set the point size; otherwise GL uses one fixed size.
  glEnable(GL_PROGRAM_POINT_SIZE);
  // Targets are stored top row first, so GL's lower left is Direct3D's top left: sprite (0,0) is on top.
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  // Rows are taken as tightly packed. Three 16-bit pixels make 6 bytes, where GL's default
  // alignment of 4 would step 8 and skew the image.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  mirrorOnce_ = epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge") ||
                epoxy_has_gl_extension("GL_EXT_texture_mirror_clamp") || epoxy_gl_version() >= 44;
  anisotropic_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                 epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
  // The second value is the largest size; PointGuard widens the viewport by it. A maximum of 64
  // gives 64 / 2 + 1 = 33 pixels on each side.
  GLfloat pointSizes[2] = {1.0f, 64.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
  maxPointSize_ = pointSizes[1];
}

// Uses the device's public calls, so the offset is tested on the same path as real draws. It
// overwrites targets and states; the ResetState at the end restores them but leaves fillOffset_
// alone.
void Device::ProbeFillConvention() {
  // Direct3D fills a pixel whose centre lies on a top or left edge, never on a bottom or right one; GL leaves
  // ties to the driver. A quad whose edges run through the centres of pixels (1,1) and (2,2) must light pixel
  // (1,1) alone. When it does not, the half-pixel shift is shortened a little until it does.
  IDirect3DSurface9* target = nullptr;
  IDirect3DSurface9* copy = nullptr;
  // The quad touches only pixels 1 and 2 in each direction, so a 4 by 4 target leaves a dark
  // border that would reveal stray pixels.
  CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr);
  CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr);
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  // Pixel centres lie on whole coordinates here, so the centres of (1,1), (2,1), (1,2) and (2,2)
  // all fall on the outline. Only the first is on both a top and a left edge. Counting every tie
  // as inside would light four pixels, not one.
  const Vertex quad[4] = {{1, 1, 0, 1, 0xFFFFFFFF}, {2, 1, 0, 1, 0xFFFFFFFF}, {1, 2, 0, 1, 0xFFFFFFFF},
                          {2, 2, 0, 1, 0xFFFFFFFF}};
  SetRenderTarget(0, target);
  SetDepthStencilSurface(nullptr);
  SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
  SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  // Tried from no shift upwards, so the smallest offset that works is kept. If none does, the
  // last, 1/128 of a pixel, stays in force.
  const float kOffsets[] = {0.0f, 1.0f / 2048, 1.0f / 1024, 1.0f / 512, 1.0f / 256, 1.0f / 128};
  for (float offset : kOffsets) {
    fillOffset_ = offset;
    // The offset is no Direct3D state, so no setter marks it. Without this flag later rounds could
    // draw with the constants of the first.
    dirty_ |= kDirtyFixedConstants;
    // Clearing to zero wipes the previous round, so any nonzero pixel below was lit by this quad.
    Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    GetRenderTargetData(target, copy);
    D3DLOCKED_RECT locked;
    copy->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    int lit = 0;
    bool centreLit = false;
    for (int y = 0; y < 4; ++y) {
      // Pitch is in bytes, so the row is found on a byte pointer before it is read as pixels.
      const DWORD* row = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 4; ++x) {
        if (row[x]) {
          ++lit;
          centreLit = centreLit || (x == 1 && y == 1);
        }
      }
    }
    // Unlocked before the test, so leaving the loop early doesn't leave the surface locked.
    copy->UnlockRect();
    if (lit == 1 && centreLit) break;
  }
  copy->Release();
  target->Release();
  // Puts the back buffer and the automatic depth surface back in place of the test target and
  // marks everything dirty, so the first real draw starts afresh.
  ResetState();
}

void Device::ResetState() {
  // The last argument says whether an automatic depth surface exists; in Direct3D, depth testing
  // starts enabled only if it does.
  state_.SetDefaults(parameters_.BackBufferWidth, parameters_.BackBufferHeight,
                     parameters_.EnableAutoDepthStencil != FALSE);
  renderTarget_ = backBuffer_;
  depthStencil_ = autoDepthStencil_;
  dirty_ = kDirtyAll;
  // All bits are set, so every sampler and texture unit is applied again whatever the number of
  // units.
  dirtySamplers_ = dirtyTextures_ = ~0u;
  vertexConstantsDirty_ = pixelConstantsDirty_ = true;
}

// The order matters: what holds GL names goes first, the context after it, and the reference to
// the Direct3D object last.
Device::~Device() {
  GLRecorder::Stop(this);
  // GL deletes names in whichever context is current, and another may have been used on this
  // thread since.
  context_->MakeCurrent();
  state_.SetDefaults(parameters_.BackBufferWidth, parameters_.BackBufferHeight, false);
  // Member destructors run after this body, when the context is gone, so the bindings are emptied
  // by hand while GL names can still be deleted.
  renderTarget_ = Binding<Surface>();
  depthStencil_ = Binding<Surface>();
  // The map owns these declarations. They go after the state is reset, since it may still refer to
  // one.
  for (auto& entry : fvfDeclarations_) delete entry.second;
  fvfDeclarations_.clear();
  for (Surface* surface : backBuffers_) surface->ReleaseBinding();
  if (autoDepthStencil_) autoDepthStencil_->ReleaseBinding();
  programs_.reset();
  glDeleteSamplers(kMaxSamplers, samplers_);
  uniforms_.reset();
  GLuint buffers[] = {userVertexBuffer_, userIndexBuffer_};
  glDeleteBuffers(2, buffers);
  GLuint framebuffers[] = {drawFramebuffer_, readFramebuffer_, scratchFramebuffer_};
  glDeleteFramebuffers(3, framebuffers);
  glDeleteVertexArrays(1, &vertexArray_);
  context_.reset();
  direct3D_->Release();
}

ULONG Device::Release() {
  // The count is already zero while the destructor runs. A release arriving from an object dropped
  // there returns here instead of wrapping the unsigned count or deleting the device twice.
  if (refs_ == 0) return 0;
  ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT Device::GetDirect3D(IDirect3D9** ppD3D9) {
  if (!ppD3D9) return D3DERR_INVALIDCALL;
  // The caller receives a reference of its own and must release it.
  direct3D_->AddRef();
  *ppD3D9 = direct3D_;
  return D3D_OK;
}

// The rectangles, window override and dirty region are ignored: the whole back buffer goes to the
// device's own window.
HRESULT Device::Present(const RECT*, const RECT*, HWND, const void*) {
  LayerTime::Scope timed(time_);
  if (context_->IsHeadless()) return D3D_OK; // nothing to show; the frame stays readable in the back buffer
  BindScratchFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_, *backBuffer_);
  gl_.BindDrawFramebuffer(0);
  // A blit obeys the scissor test, so a rectangle left from the last draw would clip the picture.
  gl_.SetScissor(false, 0, 0, 0, 0);
  // The blit below swaps the destination's vertical bounds. At a height of 480, source row 0 lands
  // on window row 479, the top line.
  GLint w = static_cast<GLint>(parameters_.BackBufferWidth), h = static_cast<GLint>(parameters_.BackBufferHeight);
  // The back buffer is stored top row first; the window's row 0 is at the bottom.
  glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // The blit bypasses the state cache, so it is added to the call count by hand.
  gl_.Count();
  context_->SwapBuffers();
  // The window's framebuffer is still bound and the scissor off, which the shadow state doesn't
  // know. The flags make the next draw set both again.
  dirty_ |= kDirtyScissor | kDirtyFramebuffer;
  return D3D_OK;
}

HRESULT Device::GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE, IDirect3DSurface9** ppBackBuffer) {
  // There is one swap chain, number 0. With two back buffers, indices 0 and 1 are valid and 2 is
  // refused.
  if (!ppBackBuffer || iSwapChain != 0 || iBackBuffer >= backBuffers_.size()) return D3DERR_INVALIDCALL;
  backBuffers_[iBackBuffer]->AddRef();
  *ppBackBuffer = backBuffers_[iBackBuffer];
  return D3D_OK;
}

HRESULT Device::BeginScene() {
  // Scenes don't nest: a second BeginScene fails until EndScene has cleared the flag.
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT Device::EndScene() {
  LayerTime::Scope timed(time_);
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  // Hands the queued commands to the driver to be started, without waiting for them to finish.
  glFlush();
  return D3D_OK;
}

HRESULT Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                              IDirect3DTexture9** ppTexture, HANDLE*) {
  if (!ppTexture) return D3DERR_INVALIDCALL;
  *ppTexture = nullptr;
  // A constructor can't return an error code, so everything refusable is tested first; on failure
  // the caller's pointer is already null.
  HRESULT hr = TextureStorage::Validate(Width, Height, Levels, Usage, Format, Pool);
  if (FAILED(hr)) return hr;
  *ppTexture = new Texture(this, Width, Height, Levels, Usage, Format, Pool);
  return D3D_OK;
}

HRESULT Device::CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DCubeTexture9** ppCubeTexture, HANDLE*) {
  if (!ppCubeTexture) return D3DERR_INVALIDCALL;
  *ppCubeTexture = nullptr;
  // Cube faces are square, so the edge length serves as both width and height in the check shared
  // with flat textures.
  HRESULT hr = TextureStorage::Validate(EdgeLength, EdgeLength, Levels, Usage, Format, Pool);
  if (FAILED(hr)) return hr;
  *ppCubeTexture = new CubeTexture(this, EdgeLength, Levels, Usage, Format, Pool);
  return D3D_OK;
}

HRESULT Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                   IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE*) {
  // 256 shifted left by 20 is 268,435,456 bytes, or 256 MiB; a buffer of exactly that size is
  // still accepted.
  constexpr UINT kMaxBufferBytes = 256u << 20;
  if (ppVertexBuffer) *ppVertexBuffer = nullptr;
  if (!ppVertexBuffer || Length == 0 || Length > kMaxBufferBytes || Pool > D3DPOOL_SCRATCH) return D3DERR_INVALIDCALL;
  *ppVertexBuffer = new VertexBuffer(this, Length, Usage, FVF, Pool);
  return D3D_OK;
}

HRESULT Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE*) {
  constexpr UINT kMaxBufferBytes = 256u << 20;
  if (ppIndexBuffer) *ppIndexBuffer = nullptr;
  // Values above D3DPOOL_SCRATCH, the highest pool, are no pool at all. Indices must be 16 or 32
  // bits wide.
  if (!ppIndexBuffer || Length == 0 || Length > kMaxBufferBytes || Pool > D3DPOOL_SCRATCH ||
      (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  *ppIndexBuffer = new IndexBuffer(this, Length, Usage, Format, Pool);
  return D3D_OK;
}

HRESULT Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample, DWORD,
                                   BOOL Lockable, IDirect3DSurface9** ppSurface, HANDLE*) {
  if (ppSurface) *ppSurface = nullptr;
  const FormatInfo* format = FindFormat(Format);
  if (!ppSurface || !format || !format->RenderTarget || Width == 0 || Height == 0 || Width > kMaxSurfaceSize ||
      Height > kMaxSurfaceSize) {
    return D3DERR_INVALIDCALL;
  }
  // Tested last, so a bad size or format reports an invalid call even when multisampling was asked
  // for too.
  if (MultiSample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  *ppSurface = NewRenderTarget(this, nullptr, *format, Width, Height, Lockable != FALSE);
  return D3D_OK;
}

HRESULT Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                          DWORD, BOOL, IDirect3DSurface9** ppSurface, HANDLE*) {
  if (ppSurface) *ppSurface = nullptr;
  const FormatInfo* format = FindFormat(Format);
  // The mirror of CreateRenderTarget's test: the format must be a depth format here, with the same
  // size limits.
  if (!ppSurface || !format || !format->Depth || Width == 0 || Height == 0 || Width > kMaxSurfaceSize ||
      Height > kMaxSurfaceSize) {
    return D3DERR_INVALIDCALL;
  }
  if (MultiSample != D3DMULTISAMPLE_NONE) return D3DERR_NOTAVAILABLE;
  *ppSurface = NewDepthStencil(this, nullptr, *format, Width, Height);
  return D3D_OK;
}

HRESULT Device::CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DSurface9** ppSurface, HANDLE*) {
  if (ppSurface) *ppSurface = nullptr;
  const FormatInfo* format = FindFormat(Format);
  // Managed surfaces are refused, as in Direct3D; default, system memory and scratch remain.
  if (!ppSurface || !format || format->Depth || Width == 0 || Height == 0 || Width > kMaxSurfaceSize ||
      Height > kMaxSurfaceSize || Pool == D3DPOOL_MANAGED || Pool > D3DPOOL_SCRATCH) {
    return D3DERR_INVALIDCALL;
  }
  Surface::GLStorage storage;
  // Only the default pool gets a GL texture. For the other two both storage names stay 0, which
  // marks a surface held in system memory.
  if (Pool == D3DPOOL_DEFAULT) storage.Texture = CreateColorTexture(gl_, *format, Width, Height);
  D3DSURFACE_DESC desc{Format, D3DRTYPE_SURFACE, 0, Pool, D3DMULTISAMPLE_NONE, 0, Width, Height};
  *ppSurface = new Surface(this, nullptr, nullptr, desc, *format, storage, true);
  return D3D_OK;
}

void Device::DeleteTexture(GLuint name) {
  // GL may hand a deleted name out again. If the cache still held it as bound, it would drop the
  // bind of the new texture as redundant.
  gl_.ForgetTexture(name);
  glDeleteTextures(1, &name);
}

void Device::DeleteBuffer(GLuint name) {
  // Forgotten first for the same reason as textures: buffer names are reused too.
  gl_.ForgetBuffer(name);
  glDeleteBuffers(1, &name);
}

// Accepts storage with no GL object: names of 0 are skipped, so system memory surfaces need no
// special case.
void Device::DeleteSurfaceStorage(const Surface::GLStorage& storage) {
  if (storage.Texture) DeleteTexture(storage.Texture);
  if (storage.Renderbuffer) glDeleteRenderbuffers(1, &storage.Renderbuffer);
}
