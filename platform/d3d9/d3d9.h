/*
 * Sets the contract between drawing code and the renderer. A caller starts at Direct3DCreate9,
 * asks the returned object for a device, and creates textures, buffers, shaders and state blocks
 * through that device. Textures and buffers are filled between a lock and its unlock, then bound;
 * the device keeps bindings and states between calls, and a draw uses whatever is set at that
 * moment. Most methods report failure as an HRESULT and deliver their results through pointer
 * arguments.
 */
#pragma once
// The Direct3D 9 interfaces the engine and plug-ins draw with, as C++ classes with virtual methods and
// reference counting. Implemented on OpenGL 3.3 core; nothing here exposes GL.
//
// Reference counting follows Direct3D 9: every Create*/Get* that hands out an interface counts one reference
// the caller releases. Surfaces of a texture share the texture's count. Every object keeps its device alive.
// Binding an object to the device (SetTexture, SetStreamSource, SetRenderTarget ...) keeps it alive without
// changing the count the application sees.
#include "platform/d3d9/d3d9types.h"
#include "platform/d3d9/dx_error.h"

// Declared ahead because the resource interfaces name the device in GetDevice, and the device
// names IDirect3D9 in GetDirect3D, before either class is defined.
class IDirect3D9;
class IDirect3DDevice9;

class IUnknown {
 public:
  virtual ULONG AddRef() = 0;
  // Returns the count that is left. A caller that has given up its last reference must not use the
  // pointer again.
  virtual ULONG Release() = 0;

 protected:
  // Protected, so deleting through an interface pointer does not compile; holders let go with
  // Release.
  virtual ~IUnknown() = default;
};

// The common base of surfaces, textures and buffers. Declarations, shaders and state blocks derive
// from IUnknown directly and so declare GetDevice themselves.
class IDirect3DResource9 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  virtual D3DRESOURCETYPE GetType() = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
 public:
  virtual HRESULT GetDesc(D3DSURFACE_DESC* pDesc) = 0;
  // pRect null: the whole surface. Pitch is in bytes; rows run top to bottom, pixels in Direct3D byte order.
  virtual HRESULT LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  // The pointer LockRect gave out is valid only until this call.
  virtual HRESULT UnlockRect() = 0;
};

// SetTexture and GetTexture use this type, so flat and cube textures go through the same stages;
// GetType tells which one a pointer holds.
class IDirect3DBaseTexture9 : public IDirect3DResource9 {
 public:
  // Levels are numbered from 0 to this count minus one. A 256 x 256 texture with a full chain has
  // 9, the last being 1 x 1.
  virtual DWORD GetLevelCount() = 0;
  // Rebuilds levels 1.. from level 0 of a texture created with D3DUSAGE_AUTOGENMIPMAP; does nothing otherwise.
  virtual void GenerateMipSubLevels() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  // Since surface and texture share one count, holding the returned surface keeps the whole
  // texture alive, and it needs its own Release.
  virtual HRESULT GetSurfaceLevel(UINT Level, IDirect3DSurface9** ppSurfaceLevel) = 0;
  // pRect is measured in the pixels of the chosen level: level 1 of a 256-pixel-wide texture is
  // 128 wide.
  virtual HRESULT LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  virtual HRESULT UnlockRect(UINT Level) = 0;
};

// A cube texture has six square faces per level, so a lock is named by face and level, and the
// unlock has to name the same pair.
class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
 public:
  virtual HRESULT GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES FaceType, UINT Level, IDirect3DSurface9** ppCubeMapSurface) = 0;
  virtual HRESULT LockRect(D3DCUBEMAP_FACES FaceType, UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect,
                           DWORD Flags) = 0;
  virtual HRESULT UnlockRect(D3DCUBEMAP_FACES FaceType, UINT Level) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
 public:
  // OffsetToLock = SizeToLock = 0 locks the whole buffer.
  virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  // BufferStorage counts nested locks and uploads when the last one closes: two Locks need two
  // Unlocks, and one more returns D3DERR_INVALIDCALL.
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
 public:
  // Offset and size are in bytes, not indices: with 16-bit indices, index 100 starts at byte 200.
  virtual HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) = 0;
  virtual HRESULT Unlock() = 0;
  virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* pDesc) = 0;
};

class IDirect3DVertexDeclaration9 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  // pElement null: *pNumElements receives the count, D3DDECL_END included.
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* pElement, UINT* pNumElements) = 0;
};

class IDirect3DStateBlock9 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  // Refreshes the states the block already holds with the device's current values; it does not add
  // states to the block.
  virtual HRESULT Capture() = 0;
  // Writes the held values back to the device and leaves states outside the block as they are.
  virtual HRESULT Apply() = 0;
};

class IDirect3DVertexShader9 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  // pData null: *pSizeOfData receives the size in bytes.
  virtual HRESULT GetFunction(void* pData, UINT* pSizeOfData) = 0;
};

class IDirect3DPixelShader9 : public IUnknown {
 public:
  virtual HRESULT GetDevice(IDirect3DDevice9** ppDevice) = 0;
  // Takes two calls, like the vertex shader's: null pData for the size, then a buffer of that
  // size.
  virtual HRESULT GetFunction(void* pData, UINT* pSizeOfData) = 0;
};

// State set here stays until it is changed, so code that alters it for one draw must put it back,
// by hand or with a state block, or later draws inherit it.
class IDirect3DDevice9 : public IUnknown {
 public:
  virtual HRESULT GetDirect3D(IDirect3D9** ppD3D9) = 0;

  // Presentation and frame
  virtual HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                          const void* pDirtyRegion) = 0;
  virtual HRESULT GetBackBuffer(UINT iSwapChain, UINT iBackBuffer, D3DBACKBUFFER_TYPE Type,
                                IDirect3DSurface9** ppBackBuffer) = 0;
  // Draws belong between BeginScene and EndScene. Scenes do not nest, and the pair is closed
  // before Present.
  virtual HRESULT BeginScene() = 0;
  virtual HRESULT EndScene() = 0;
  // Count 0 with null pRects clears the whole viewport. Flags choose among colour, depth and
  // stencil; the values for parts not chosen are ignored.
  virtual HRESULT Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                        DWORD Stencil) = 0;

  // Resources
  virtual HRESULT CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                IDirect3DTexture9** ppTexture, HANDLE* pSharedHandle) = 0;
  // One length serves both sides because faces are square. Levels 0 asks for the full chain: an
  // edge of 64 gives 7 levels.
  virtual HRESULT CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DCubeTexture9** ppCubeTexture, HANDLE* pSharedHandle) = 0;
  // Length is in bytes: 100 vertices of 32 bytes need 3200. FVF 0 leaves the layout to a vertex
  // declaration.
  virtual HRESULT CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                     IDirect3DVertexBuffer9** ppVertexBuffer, HANDLE* pSharedHandle) = 0;
  // Format fixes the index width. 16-bit indices take half the space but reach no further than
  // 65535 before the draw's base vertex is added.
  virtual HRESULT CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                    IDirect3DIndexBuffer9** ppIndexBuffer, HANDLE* pSharedHandle) = 0;
  // Yields a surface, not a texture, so it cannot go to SetTexture; StretchRect can copy it into a
  // texture's surface for sampling.
  virtual HRESULT CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                     DWORD MultisampleQuality, BOOL Lockable, IDirect3DSurface9** ppSurface,
                                     HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                            D3DMULTISAMPLE_TYPE MultiSample, DWORD MultisampleQuality, BOOL Discard,
                                            IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;
  virtual HRESULT CreateOffscreenPlainSurface(UINT Width, UINT Height, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DSurface9** ppSurface, HANDLE* pSharedHandle) = 0;

  // Surface operations
  virtual HRESULT UpdateSurface(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                                IDirect3DSurface9* pDestinationSurface, const POINT* pDestPoint) = 0;
  // Brings rendered pixels to where LockRect can read them. Direct3D wants a system-memory
  // destination of the target's size and format.
  virtual HRESULT GetRenderTargetData(IDirect3DSurface9* pRenderTarget, IDirect3DSurface9* pDestSurface) = 0;
  // Takes a rectangle on both sides and so can scale, with Filter choosing how; UpdateSurface
  // takes only a destination point and copies at the same size.
  virtual HRESULT StretchRect(IDirect3DSurface9* pSourceSurface, const RECT* pSourceRect,
                              IDirect3DSurface9* pDestSurface, const RECT* pDestRect,
                              D3DTEXTUREFILTERTYPE Filter) = 0;
  virtual HRESULT ColorFill(IDirect3DSurface9* pSurface, const RECT* pRect, D3DCOLOR color) = 0;
  // In Direct3D, setting target 0 also resets the viewport to the whole new target, so a custom
  // SetViewport has to follow this call.
  virtual HRESULT SetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9* pRenderTarget) = 0;
  virtual HRESULT GetRenderTarget(DWORD RenderTargetIndex, IDirect3DSurface9** ppRenderTarget) = 0;
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pNewZStencil) = 0;
  virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** ppZStencilSurface) = 0;

  // Fixed-function vertex state
  virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
  // The order is pMatrix times the current matrix. With Direct3D's row vectors, the new matrix
  // acts on the vertex before the one already set.
  virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT GetViewport(D3DVIEWPORT9* pViewport) = 0;
  virtual HRESULT SetMaterial(const D3DMATERIAL9* pMaterial) = 0;
  virtual HRESULT GetMaterial(D3DMATERIAL9* pMaterial) = 0;
  virtual HRESULT SetLight(DWORD Index, const D3DLIGHT9* pLight) = 0;
  virtual HRESULT GetLight(DWORD Index, D3DLIGHT9* pLight) = 0;
  // SetLight only stores a light's properties; the light takes part in lighting once it is enabled
  // here under the same index.
  virtual HRESULT LightEnable(DWORD Index, BOOL Enable) = 0;
  virtual HRESULT GetLightEnable(DWORD Index, BOOL* pEnable) = 0;

  // Render, texture-stage and sampler state
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  // Float states travel as their bit pattern: 1.0f in D3DRS_FOGSTART is 0x3F800000, so reinterpret
  // the DWORD instead of converting it.
  virtual HRESULT GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  virtual HRESULT SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) = 0;
  // The texture comes back with a counted reference, so code that saves and restores a binding
  // must also Release it.
  virtual HRESULT GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) = 0;
  virtual HRESULT SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  virtual HRESULT GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
  // Filtering and addressing belong to the sampler index, not the texture, so they stay when
  // another texture is bound there.
  virtual HRESULT SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) = 0;
  virtual HRESULT GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) = 0;
  // Has an effect only while D3DRS_SCISSORTESTENABLE is on. Right and bottom are exclusive: {0, 0,
  // 64, 32} covers 64 x 32 pixels.
  virtual HRESULT SetScissorRect(const RECT* pRect) = 0;
  virtual HRESULT GetScissorRect(RECT* pRect) = 0;

  // State blocks
  virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) = 0;
  // From here to EndStateBlock, state-setting calls are recorded instead of applied; the finished
  // block holds just the states set in between.
  virtual HRESULT BeginStateBlock() = 0;
  virtual HRESULT EndStateBlock(IDirect3DStateBlock9** ppSB) = 0;

  // Geometry
  virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                          IDirect3DVertexDeclaration9** ppDecl) = 0;
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) = 0;
  virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) = 0;
  // An FVF code and a vertex declaration replace each other: whichever was set last decides how
  // vertices are read.
  virtual HRESULT SetFVF(DWORD FVF) = 0;
  virtual HRESULT GetFVF(DWORD* pFVF) = 0;
  // Vertex i starts at OffsetInBytes + i * Stride: with offset 64 and stride 32, vertex 3 is at
  // byte 160.
  virtual HRESULT SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                  UINT Stride) = 0;
  virtual HRESULT GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                  UINT* pStride) = 0;
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndexData) = 0;
  virtual HRESULT GetIndices(IDirect3DIndexBuffer9** ppIndexData) = 0;
  // Counts primitives, not vertices: 10 triangles read 30 vertices as a list but 12 as a strip.
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
  // BaseVertexIndex is added to each index: index 5 with base 100 reads vertex 105. MinVertexIndex
  // and NumVertices describe the range before that addition.
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, INT BaseVertexIndex, UINT MinVertexIndex,
                                       UINT NumVertices, UINT startIndex, UINT primCount) = 0;
  // The UP draws leave stream 0 and the index buffer unset afterwards, as Direct3D does.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                  const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
  // The index width comes from IndexDataFormat, since no index buffer is there to tell it.
  virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex, UINT NumVertices,
                                         UINT PrimitiveCount, const void* pIndexData, D3DFORMAT IndexDataFormat,
                                         const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;

  // Shaders: the function is the DWORD stream of a ShaderCode (platform/d3d9/shader_code.h).
  virtual HRESULT CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) = 0;
  // Null returns vertex processing to the fixed-function transforms and lights.
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader) = 0;
  virtual HRESULT GetVertexShader(IDirect3DVertexShader9** ppShader) = 0;
  // Counts registers of four floats: StartRegister 8 with a count of 4 reads 16 floats and sets c8
  // to c11.
  virtual HRESULT SetVertexShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
  virtual HRESULT GetVertexShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
  virtual HRESULT SetVertexShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) = 0;
  virtual HRESULT GetVertexShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) = 0;
  // BoolCount counts single BOOLs, unlike the float and integer calls, which count groups of four.
  virtual HRESULT SetVertexShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) = 0;
  virtual HRESULT GetVertexShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) = 0;
  virtual HRESULT CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) = 0;
  // Null returns to the texture-stage states.
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader) = 0;
  virtual HRESULT GetPixelShader(IDirect3DPixelShader9** ppShader) = 0;
  // Pixel and vertex constants are separate sets: writing c0 here leaves the vertex shader's c0
  // alone.
  virtual HRESULT SetPixelShaderConstantF(UINT StartRegister, const float* pConstantData, UINT Vector4fCount) = 0;
  virtual HRESULT GetPixelShaderConstantF(UINT StartRegister, float* pConstantData, UINT Vector4fCount) = 0;
  virtual HRESULT SetPixelShaderConstantI(UINT StartRegister, const int* pConstantData, UINT Vector4iCount) = 0;
  virtual HRESULT GetPixelShaderConstantI(UINT StartRegister, int* pConstantData, UINT Vector4iCount) = 0;
  virtual HRESULT SetPixelShaderConstantB(UINT StartRegister, const BOOL* pConstantData, UINT BoolCount) = 0;
  virtual HRESULT GetPixelShaderConstantB(UINT StartRegister, BOOL* pConstantData, UINT BoolCount) = 0;
};

class IDirect3D9 : public IUnknown {
 public:
  // Adapter arguments run from 0 to this count minus one.
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  // hFocusWindow and pPresentationParameters->hDeviceWindow both null: a headless device (no window, nothing
  // shown; the presented frame is read back with GetRenderTargetData of the back buffer).
  virtual HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                               D3DPRESENT_PARAMETERS* pPresentationParameters,
                               IDirect3DDevice9** ppReturnedDeviceInterface) = 0;
};

// Null unless SDKVersion is D3D_SDK_VERSION.
IDirect3D9* Direct3DCreate9(UINT SDKVersion);
