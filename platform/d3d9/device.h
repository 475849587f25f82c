#pragma once
// IDirect3DDevice9 on an OpenGL 3.3 core context.
//
// Every setter validates, records into the state block being recorded or updates the shadow state and sets
// dirty flags; a draw then brings GL up to date with only what is dirty, through a state cache that drops
// redundant GL calls. All rendering goes into framebuffer objects stored top row first (the back buffer too);
// Present copies the back buffer to the window, flipped.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/d3d9/device_state.h"
#include "platform/d3d9/fixed_constants.h"
#include "platform/d3d9/gl_state_cache.h"
#include "platform/d3d9/layer_time.h"
#include "platform/d3d9/program_cache.h"
#include "platform/d3d9/surface.h"
#include "platform/d3d9/uniform_ring.h"
#include "platform/system/gl_context.h"

class StateBlock;

class Device final : public IDirect3DDevice9 {
 public:
  // Creates the GL context (for `window`, or headless when it is null), the back buffer and, when asked, the
  // depth-stencil surface.
  static HRESULT Create(IDirect3D9* direct3D, HWND window, const D3DPRESENT_PARAMETERS& parameters,
                        IDirect3DDevice9** device);
  ~Device() override;

  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetDirect3D(IDirect3D9** ppD3D9) override;
  HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                  const void* pDirtyRegion) override;
  HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                        IDirect3DSurface9** ppBackBuffer) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) override;

  HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                        IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) override;
  HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                             IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) override;
  HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                            IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) override;
  HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                             DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                             HANDLE* pSharedHandle) override;
  HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                    DWORD MultisampleQuality, BOOL Discard, IDirect3DSurface9** ppSurface,
                                    HANDLE* pSharedHandle) override;
  HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) override;

  HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                        IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) override;
  HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) override;
  HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect, IDirect3DSurface9* pDestSurface,
                      const RECT* pDestRect, D3DTEXTUREFILTERTYPE Filter) override;
  HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) override;
  HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) override;
  HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) override;
  HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) override;

  HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT SetViewport(const D3DVIEWPORT9* pViewport) override;
  HRESULT GetViewport(D3DVIEWPORT9* pViewport) override;
  HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) override;
  HRESULT GetMaterial(D3DMATERIAL9* pMaterial) override;
  HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) override;
  HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) override;
  HRESULT LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) override;

  HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) override;
  HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) override;
  HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
  HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) override;
  HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) override;
  HRESULT SetScissorRect(const RECT* pRect) override;
  HRESULT GetScissorRect(RECT* pRect) override;

  HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) override;
  HRESULT BeginStateBlock() override;
  HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) override;

  HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                  IDirect3DVertexDeclaration9** ppDecl) override;
  HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) override;
  HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) override;
  HRESULT SetFVF(DWORD FVF) override;
  HRESULT GetFVF(DWORD* pFVF) override;
  HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                          UINT Stride) override;
  HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                          UINT* pStride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) override;
  HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                               UINT NumVertices, UINT startIndex, UINT primCount) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount, const void* pVertexStreamZeroData,
                          UINT VertexStreamZeroStride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                 UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                 const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;

  HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) override;
  HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) override;
  HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) override;
  HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
  HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
  HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
  HRESULT SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
  HRESULT GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;
  HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) override;
  HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) override;
  HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) override;
  HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) override;
  HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) override;
  HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) override;
  HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) override;
  HRESULT SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) override;
  HRESULT GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) override;

  // For the objects of this device.
  GLStateCache& GL() { return gl_; }
  LayerTime& Time() { return time_; }
  void DeleteTexture(GLuint name);
  void DeleteBuffer(GLuint name);
  void DeleteSurfaceStorage(const Surface::GLStorage& storage);
  // Reads `rect` of a GL-backed surface into `memory`, which holds the whole surface at its pitch; null memory
  // reads the whole surface into the bound pixel pack buffer.
  void ReadSurface(const Surface& surface, const RECT& rect, BYTE* memory);
  void ForgetShader(uint64_t shaderId);
  // A texture's generated levels went out of date: bound textures are prepared again before the next draw.
  void TextureContentChanged() { dirtyTextures_ = ~0u; }
  // Whether the pair builds into a program (null: the fixed-function stage for the current states).
  bool ShadersLink(IDirect3DVertexShader9* pVertexShader, IDirect3DPixelShader9* pPixelShader);
  bool IsRecording() const { return recording_ != nullptr; }
  // After another context was used on this thread.
  void MakeCurrent() { context_->MakeCurrent(); }
  uint64_t StageCompilations() const { return programs_->Compilations(); }

 private:
  enum Dirty : uint32_t {
    kDirtyFramebuffer = 1u << 0,
    kDirtyViewport = 1u << 1,
    kDirtyScissor = 1u << 2,
    kDirtyBlend = 1u << 3,
    kDirtyDepthStencil = 1u << 4,
    kDirtyRasterizer = 1u << 5,
    kDirtyProgram = 1u << 6,
    kDirtyFixedConstants = 1u << 7,
    kDirtyVertexInput = 1u << 8,
    kDirtyFixedVertexConstants = 1u << 9,
    kDirtyAll = 0x3FFu,
  };

  Device(IDirect3D9* direct3D, HWND window, std::unique_ptr<GLContext> context,
         const D3DPRESENT_PARAMETERS& parameters);
  void CreateGLObjects();
  // The state of a new device: defaults, the back buffer and automatic depth surface bound, all dirty.
  void ResetState();
  void ProbeFillConvention();
  uint32_t DirtyOfRenderState(D3DRENDERSTATETYPE state) const;
  // SetTransform's work outside recording.
  void StoreTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX& matrix);

  // Draw path: GL brought up to date with the dirty state. False when nothing can be drawn.
  bool PrepareDraw(D3DPRIMITIVETYPE type);
  void ApplyFramebuffer();
  void ApplyViewportAndScissor();
  void ApplyBlend();
  void ApplyDepthStencil();
  void ApplyRasterizer();
  void ApplyTexturesAndSamplers();
  void UpdateFixedConstants();
  void UpdateFixedVertexConstants();
  void UploadShaderConstants();
  void SelectProgram();
  void ApplyTextureFactor();
  // The program of a pair of stages (null: the fixed-function stage for the current states, made for points
  // and flat shading as asked).
  LinkedProgram& LinkProgram(VertexShader* vertexShader, PixelShader* pixelShader, bool points, bool flat);
  void ApplyVertexInput();
  // Vertex data bound to stream `stream` for this draw: buffer name, offset and stride (buffer 0 if none).
  bool StreamBinding(UINT stream, GLuint& buffer, UINT& offset, UINT& stride) const;
  // indexBuffer 0: vertices firstVertex.. in order; otherwise indices from startIndex, offset by baseVertex.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT firstVertex, UINT vertexCount, GLuint indexBuffer,
               GLenum indexType, UINT startIndex, INT baseVertex);
  bool VertexRangeFits(UINT firstVertex, UINT vertexCount) const;
  // The vertices the indices from startIndex reach, offset by baseVertex; false when one lies below vertex 0.
  bool UsedVertexRange(INT baseVertex, UINT startIndex, UINT indexCount, UINT& firstVertex, UINT& vertexCount) const;
  // Locked buffers the draw reads send what was written into them so far.
  void FlushLockedBuffers(bool indexed);
  // A draw with stream 0 read from `vertexBytes` of application memory, with the indices already uploaded to
  // userIndexBuffer_ unless `indexType` is 0. As in Direct3D, stream 0 is left unset.
  HRESULT DrawUserVertices(const void* vertices, GLsizeiptr vertexBytes, UINT stride, D3DPRIMITIVETYPE type,
                           UINT primitiveCount, UINT firstVertex, UINT vertexCount, GLenum indexType);

  // Surface operations.
  void BindScratchFramebuffer(GLenum target, GLuint framebuffer, const Surface& surface);
  // The render target's size, for clipping.
  RECT TargetRect() const;
  // Pixels the viewport widens by on every side while points draw: half the largest point, rounded up.
  GLint PointGuard() const { return drawingPoints_ ? static_cast<GLint>(maxPointSize_ / 2) + 1 : 0; }
  // Whether a depth surface with a stencil part is bound.
  bool DepthHasStencil() const;

  ULONG refs_ = 1;
  IDirect3D9* const direct3D_;
  const HWND window_;
  std::unique_ptr<GLContext> context_;
  D3DPRESENT_PARAMETERS parameters_;
  GLStateCache gl_;
  LayerTime time_;
  std::unique_ptr<ProgramCache> programs_;
  std::unique_ptr<UniformRing> uniforms_;

  GLuint vertexArray_ = 0;
  GLuint drawFramebuffer_ = 0, readFramebuffer_ = 0, scratchFramebuffer_ = 0;
  GLuint userVertexBuffer_ = 0, userIndexBuffer_ = 0; // data of DrawPrimitiveUP / DrawIndexedPrimitiveUP
  GLuint samplers_[kMaxSamplers] = {};
  bool mirrorOnce_ = false;
  bool anisotropic_ = false;
  float maxPointSize_ = 64.0f;
  float fillOffset_ = 0.0f; // pixels the half-pixel shift is shortened by so ties resolve top-left

  std::vector<Surface*> backBuffers_; // the chain, bound by the device for its lifetime
  Surface* backBuffer_ = nullptr;      // the first, drawn into and presented
  Surface* autoDepthStencil_ = nullptr;
  Binding<Surface> renderTarget_;
  Binding<Surface> depthStencil_;

  DeviceState state_;
  StateBlock* recording_ = nullptr;
  std::map<DWORD, VertexDeclaration*> fvfDeclarations_;
  uint64_t nextShaderId_ = 1;
  bool inScene_ = false;

  uint32_t dirty_ = kDirtyAll;
  uint32_t dirtySamplers_ = ~0u;
  uint32_t dirtyTextures_ = ~0u;
  bool vertexConstantsDirty_ = true, pixelConstantsDirty_ = true; // register files to upload
  bool drawingPoints_ = false;
  bool drawingUserPointer_ = false;
  UINT userPointerStride_ = 0;
  LinkedProgram* program_ = nullptr;
  FixedConstants fixed_{};
  FFVertexConstants fixedVertex_{};
};
