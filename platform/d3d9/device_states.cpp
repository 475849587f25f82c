// Render, texture-stage and sampler states, transforms, lights, viewport, bindings and state blocks.
#include <cstring>

#include "platform/d3d9/d3d_values.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/fvf.h"
#include "platform/d3d9/state_block.h"

namespace {

// Checks and stores the device's state outside the shaders, and hands it back through the getters.
// A setter typically validates its arguments, then either writes to the block in recording_ and
// marks the entry in its mask, leaving the device alone, or updates state_ and raises dirty flags
// for the work to be redone. Many live setters return early when nothing changed, which keeps that
// work down. Getters read state_, even between BeginStateBlock and EndStateBlock.
bool ValidTransform(D3DTRANSFORMSTATETYPE state) {
  // The world matrices lie past the enumerators, so they are compared as numbers (clang would otherwise
  // take the comparison as decided by the enum's range).
  const int value = static_cast<int>(state);
  // An accepted value is used directly as an index into Transforms, so the upper bound must stay
  // at the array's size: 256 to 511 are the world matrices. A number such as 100 would fit the
  // array but is refused.
  return state == D3DTS_VIEW || state == D3DTS_PROJECTION || (state >= D3DTS_TEXTURE0 && state <= D3DTS_TEXTURE7) ||
         (value >= 256 && value < kTransformCount);
}

} // namespace

// Sorts render states by what a change makes stale. States that alter the shader code need another
// program; states that are plain numbers need just an upload of constants.
uint32_t Device::DirtyOfRenderState(D3DRENDERSTATETYPE state) const {
  switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_BLENDFACTOR:
      return kDirtyBlend;
    case D3DRS_ZENABLE:
      return kDirtyDepthStencil | kDirtyFixedConstants;
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC:
      return kDirtyDepthStencil;
    case D3DRS_FILLMODE:
    case D3DRS_SHADEMODE:
    case D3DRS_CULLMODE:
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_SLOPESCALEDEPTHBIAS:
      // Shade mode also affects the choice of program, since flat shading is an argument of the
      // compiled stages in LinkProgram.
      return kDirtyRasterizer | (state == D3DRS_SHADEMODE ? kDirtyProgram : 0u);
    case D3DRS_SCISSORTESTENABLE:
      return kDirtyScissor;
    // The alpha reference is a number handed to the shader, so changing it keeps the program,
    // while D3DRS_ALPHAFUNC below selects a different compiled pixel stage.
    case D3DRS_ALPHAREF:
    case D3DRS_DEPTHBIAS:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_POINTSIZE:
    case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX:
      return kDirtyFixedConstants;
    case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B:
    case D3DRS_POINTSCALE_C:
    case D3DRS_AMBIENT:
      return kDirtyFixedVertexConstants;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_SPECULARENABLE:
    case D3DRS_POINTSPRITEENABLE:
    case D3DRS_POINTSCALEENABLE:
    case D3DRS_LIGHTING:
    case D3DRS_COLORVERTEX:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
      return kDirtyProgram;
    default:
      return 0; // states without an effect on this device
  }
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  // The state is used as an index, so this bound protects both the value array and the mask.
  if (State < 0 || State >= kRenderStateCount) return D3DERR_INVALIDCALL;
  // The block takes the value even if the device already holds it, since the device may hold
  // another one when the block is applied.
  if (recording_) {
    recording_->Values().RenderStates[State] = Value;
    recording_->Mask().RenderStates.set(State);
    return D3D_OK;
  }
  if (state_.RenderStates[State] == Value) return D3D_OK;
  state_.RenderStates[State] = Value;
  dirty_ |= DirtyOfRenderState(State);
  return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  if (!pValue || State < 0 || State >= kRenderStateCount) return D3DERR_INVALIDCALL;
  *pValue = state_.RenderStates[State];
  return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  if (Stage >= kMaxTextureStages || Type < 0 || Type >= kStageStateCount) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().StageStates[Stage][Type] = Value;
    recording_->Mask().StageStates[Stage].set(Type);
    return D3D_OK;
  }
  if (state_.StageStates[Stage][Type] == Value) return D3D_OK;
  state_.StageStates[Stage][Type] = Value;
  // The constant colour and the bump-mapping numbers are uploaded as constants; other stage
  // states, such as D3DTSS_COLOROP, take part in choosing the program.
  bool constant = Type == D3DTSS_CONSTANT || (Type >= D3DTSS_BUMPENVMAT00 && Type <= D3DTSS_BUMPENVMAT11) ||
                  Type == D3DTSS_BUMPENVLSCALE || Type == D3DTSS_BUMPENVLOFFSET;
  dirty_ |= constant ? kDirtyFixedConstants : kDirtyProgram;
  return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  if (!pValue || Stage >= kMaxTextureStages || Type < 0 || Type >= kStageStateCount) return D3DERR_INVALIDCALL;
  *pValue = state_.StageStates[Stage][Type];
  return D3D_OK;
}

HRESULT Device::SetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD Value) {
  // The number is mapped first because vertex samplers are numbered apart from the pixel samplers:
  // D3DVERTEXTEXTURESAMPLER1 becomes index 17 and dirty bit 1u << 17.
  int index = SamplerIndex(Sampler);
  if (index < 0 || Type < 0 || Type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().SamplerStates[index][Type] = Value;
    recording_->Mask().SamplerStates[index].set(Type);
    return D3D_OK;
  }
  if (state_.SamplerStates[index][Type] == Value) return D3D_OK;
  state_.SamplerStates[index][Type] = Value;
  dirtySamplers_ |= 1u << index;
  if (Type == D3DSAMP_MAXMIPLEVEL || Type == D3DSAMP_MIPFILTER) dirtyTextures_ |= 1u << index;
  return D3D_OK;
}

HRESULT Device::GetSamplerState(DWORD Sampler, D3DSAMPLERSTATETYPE Type, DWORD* pValue) {
  int index = SamplerIndex(Sampler);
  if (!pValue || index < 0 || Type < 0 || Type >= kSamplerStateCount) return D3DERR_INVALIDCALL;
  *pValue = state_.SamplerStates[index][Type];
  return D3D_OK;
}

HRESULT Device::SetTexture(DWORD Stage, IDirect3DBaseTexture9* pTexture) {
  int index = SamplerIndex(Stage);
  if (index < 0) return D3DERR_INVALIDCALL;
  TextureStorage* storage = StorageOf(pTexture);
  // Checked before the recording branch, so that a block cannot take another device's texture
  // either. Null passes and unbinds the slot.
  if (storage && !storage->BelongsTo(this)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().Textures[index] = storage;
    recording_->Mask().Textures.set(index);
    return D3D_OK;
  }
  // The old texture must be examined before the assignment below: replacing the binding can delete
  // it when the application holds no reference.
  TextureStorage* old = state_.Textures[index].Get();
  if (old == storage) return D3D_OK;
  // The fixed-function program depends only on whether a stage has a texture it can sample and of which kind.
  if (!old || !storage || old->IsCube() != storage->IsCube() || old->Sampleable() != storage->Sampleable()) {
    // Swapping one sampleable 2D texture for another skips this and marks just the slot; swapping
    // it for a cube map or for null needs another program.
    dirty_ |= kDirtyProgram;
  }
  state_.Textures[index] = storage;
  dirtyTextures_ |= 1u << index;
  return D3D_OK;
}

HRESULT Device::GetTexture(DWORD Stage, IDirect3DBaseTexture9** ppTexture) {
  int index = SamplerIndex(Stage);
  if (!ppTexture || index < 0) return D3DERR_INVALIDCALL;
  TextureStorage* storage = state_.Textures[index].Get();
  *ppTexture = storage ? &storage->Interface() : nullptr;
  // A texture kept alive by its binding alone gains an application reference again here, which the
  // caller must release.
  if (*ppTexture) (*ppTexture)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  if (!pMatrix || !ValidTransform(State)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().Transforms[State] = *pMatrix;
    recording_->Mask().Transforms.set(State);
    return D3D_OK;
  }
  StoreTransform(State, *pMatrix);
  return D3D_OK;
}

// Shared by SetTransform and MultiplyTransform, which must validate State first because it indexes
// the array. It writes to the device's own state, not to a block.
void Device::StoreTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX& matrix) {
  // The renderer sets its identity transforms before many draws; an unchanged matrix changes nothing.
  if (std::memcmp(&state_.Transforms[State], &matrix, sizeof(D3DMATRIX)) == 0) return;
  state_.Transforms[State] = matrix;
  dirty_ |= kDirtyFixedConstants | kDirtyFixedVertexConstants;
  // Table fog picks its depth by the kind of projection.
  if (State == D3DTS_PROJECTION) dirty_ |= kDirtyProgram;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  if (!pMatrix || !ValidTransform(State)) return D3DERR_INVALIDCALL;
  *pMatrix = state_.Transforms[State];
  return D3D_OK;
}

// The stored matrix is the first operand and the caller's the second; the result depends on that
// order.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  if (!pMatrix || !ValidTransform(State)) return D3DERR_INVALIDCALL;
  // Not recorded: even while a state block records, the product goes into the device's own transform.
  StoreTransform(State, MultiplyMatrices(state_.Transforms[State], *pMatrix));
  return D3D_OK;
}

HRESULT Device::SetViewport(const D3DVIEWPORT9* pViewport) {
  // An empty viewport, such as 0 x 480, is refused before it can reach the device or a block.
  if (!pViewport || pViewport->Width == 0 || pViewport->Height == 0 || pViewport->MaxZ > 1.0f ||
      pViewport->MinZ < 0.0f) {
    return D3DERR_INVALIDCALL;
  }
  if (recording_) {
    recording_->Values().Viewport = *pViewport;
    recording_->Mask().Viewport = true;
    return D3D_OK;
  }
  if (std::memcmp(&state_.Viewport, pViewport, sizeof(D3DVIEWPORT9)) == 0) return D3D_OK;
  state_.Viewport = *pViewport;
  dirty_ |= kDirtyViewport | kDirtyFixedConstants;
  return D3D_OK;
}

HRESULT Device::GetViewport(D3DVIEWPORT9* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  *pViewport = state_.Viewport;
  return D3D_OK;
}

HRESULT Device::SetScissorRect(const RECT* pRect) {
  if (!pRect) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().ScissorRect = *pRect;
    recording_->Mask().ScissorRect = true;
    return D3D_OK;
  }
  state_.ScissorRect = *pRect;
  dirty_ |= kDirtyScissor;
  return D3D_OK;
}

HRESULT Device::GetScissorRect(RECT* pRect) {
  if (!pRect) return D3DERR_INVALIDCALL;
  *pRect = state_.ScissorRect;
  return D3D_OK;
}

HRESULT Device::SetMaterial(const D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().Material = *pMaterial;
    recording_->Mask().Material = true;
    return D3D_OK;
  }
  state_.Material = *pMaterial;
  dirty_ |= kDirtyFixedVertexConstants;
  return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL9* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  *pMaterial = state_.Material;
  return D3D_OK;
}

HRESULT Device::SetLight(DWORD Index, const D3DLIGHT9* pLight) {
  if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().Lights[Index].Light = *pLight;
    recording_->Mask().Lights.insert(Index);
    return D3D_OK;
  }
  // Indexing the map creates a missing slot with Enabled FALSE. An existing slot keeps its enable
  // flag, because just the Light member is replaced.
  state_.Lights[Index].Light = *pLight;
  dirty_ |= kDirtyFixedVertexConstants | kDirtyProgram;
  return D3D_OK;
}

HRESULT Device::GetLight(DWORD Index, D3DLIGHT9* pLight) {
  // Uses find rather than indexing, since indexing would create the light being asked about.
  auto found = state_.Lights.find(Index);
  if (!pLight || found == state_.Lights.end()) return D3DERR_INVALIDCALL;
  *pLight = found->second.Light;
  return D3D_OK;
}

// While recording, the lookup is in the block, so a light known to the device but not yet to the
// block gets a default slot there. The mask then marks the enable flag alone as held, not that
// default light.
HRESULT Device::LightEnable(DWORD Index, BOOL Enable) {
  DeviceState& target = recording_ ? recording_->Values() : state_;
  auto found = target.Lights.find(Index);
  if (found == target.Lights.end()) {
    // Enabling a light never set creates the default light: white, directional, pointing along +z.
    LightSlot slot;
    slot.Light.Type = D3DLIGHT_DIRECTIONAL;
    slot.Light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    slot.Light.Direction = {0.0f, 0.0f, 1.0f};
    found = target.Lights.emplace(Index, slot).first;
  }
  // Any nonzero value becomes TRUE, so LightEnable(0, 5) is read back as 1.
  found->second.Enabled = Enable ? TRUE : FALSE;
  if (recording_) {
    recording_->Mask().LightEnables.insert(Index);
  } else {
    dirty_ |= kDirtyFixedVertexConstants | kDirtyProgram;
  }
  return D3D_OK;
}

HRESULT Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
  auto found = state_.Lights.find(Index);
  if (!pEnable || found == state_.Lights.end()) return D3DERR_INVALIDCALL;
  *pEnable = found->second.Enabled;
  return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE Type, IDirect3DStateBlock9** ppSB) {
  if (ppSB) *ppSB = nullptr;
  // The block types lie between these two bounds. A call made while another block records fails
  // and leaves that recording running.
  if (!ppSB || Type < D3DSBT_ALL || Type > D3DSBT_VERTEXSTATE || recording_) return D3DERR_INVALIDCALL;
  StateBlock* block = new StateBlock(this);
  // The mask is filled before Capture so that the block knows which entries it holds. It is built
  // from the lights existing now.
  block->Mask().SetType(Type, state_.Lights);
  block->Capture();
  *ppSB = block;
  return D3D_OK;
}

// From here on, setters that check recording_ write to the new block until EndStateBlock. A second
// call fails, because replacing the pointer would lose the first block.
HRESULT Device::BeginStateBlock() {
  if (recording_) return D3DERR_INVALIDCALL;
  recording_ = new StateBlock(this);
  return D3D_OK;
}

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** ppSB) {
  if (ppSB) *ppSB = nullptr;
  // A null ppSB fails without ending the recording, so EndStateBlock can be called again.
  if (!ppSB || !recording_) return D3DERR_INVALIDCALL;
  *ppSB = recording_;
  // Clearing the pointer returns the setters to the live device. The block now belongs to the
  // caller, with no extra AddRef.
  recording_ = nullptr;
  return D3D_OK;
}

HRESULT Device::CreateVertexDeclaration(const D3DVERTEXELEMENT9* pVertexElements,
                                        IDirect3DVertexDeclaration9** ppDecl) {
  std::vector<D3DVERTEXELEMENT9> elements;
  if (ppDecl) *ppDecl = nullptr;
  if (!ppDecl || !VertexDeclaration::ParseElements(pVertexElements, elements)) return D3DERR_INVALIDCALL;
  *ppDecl = new VertexDeclaration(this, std::move(elements));
  return D3D_OK;
}

HRESULT Device::SetVertexDeclaration(IDirect3DVertexDeclaration9* pDecl) {
  VertexDeclaration* declaration = static_cast<VertexDeclaration*>(pDecl);
  DeviceState& target = recording_ ? recording_->Values() : state_;
  if (recording_) recording_->Mask().Declaration = true;
  // The FVF test matters because GetVertexDeclaration can return a declaration that SetFVF made.
  // Setting that same object explicitly must still reset FVF to 0, so that GetFVF no longer
  // reports the old code.
  if (!recording_ && target.Declaration.Get() == declaration && target.FVF == 0) return D3D_OK;
  target.Declaration = declaration;
  target.FVF = 0;
  // The program is marked too because the fixed-function vertex key is made from the declaration's
  // layout.
  if (!recording_) dirty_ |= kDirtyVertexInput | kDirtyProgram;
  return D3D_OK;
}

HRESULT Device::GetVertexDeclaration(IDirect3DVertexDeclaration9** ppDecl) {
  if (!ppDecl) return D3DERR_INVALIDCALL;
  *ppDecl = state_.Declaration.Get();
  if (*ppDecl) (*ppDecl)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetFVF(DWORD FVF) {
  if (FVF == 0) return D3D_OK; // Direct3D ignores an empty FVF
  // Declarations are cached by FVF code, so a repeated code reuses one object. A code that cannot
  // be converted is refused and leaves no entry.
  auto found = fvfDeclarations_.find(FVF);
  if (found == fvfDeclarations_.end()) {
    std::vector<D3DVERTEXELEMENT9> elements;
    if (!ElementsFromFVF(FVF, elements)) return D3DERR_INVALIDCALL;
    found = fvfDeclarations_.emplace(FVF, new VertexDeclaration(this, std::move(elements), false)).first;
  }
  DeviceState& target = recording_ ? recording_->Values() : state_;
  // One mask bit stands for both the declaration and the FVF, which are stored together.
  if (recording_) recording_->Mask().Declaration = true;
  // Comparing the code is enough among the setters: SetVertexDeclaration resets FVF to 0, so an
  // equal nonzero code means its cached declaration is still bound.
  if (!recording_ && target.FVF == FVF) return D3D_OK;
  target.Declaration = found->second;
  target.FVF = FVF;
  if (!recording_) dirty_ |= kDirtyVertexInput | kDirtyProgram;
  return D3D_OK;
}

HRESULT Device::GetFVF(DWORD* pFVF) {
  if (!pFVF) return D3DERR_INVALIDCALL;
  *pFVF = state_.FVF;
  return D3D_OK;
}

HRESULT Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9* pStreamData, UINT OffsetInBytes,
                                UINT Stride) {
  if (StreamNumber >= kMaxStreams) return D3DERR_INVALIDCALL;
  VertexBuffer* buffer = static_cast<VertexBuffer*>(pStreamData);
  if (buffer && !buffer->BelongsTo(this)) return D3DERR_INVALIDCALL;
  // While recording, unsetting a stream keeps the offset and stride of the block's own entry, not
  // the device's.
  DeviceState& target = recording_ ? recording_->Values() : state_;
  StreamSource source;
  source.Buffer = buffer;
  // Unsetting a stream keeps its offset and stride, whatever the call passes.
  source.Offset = buffer ? OffsetInBytes : target.Streams[StreamNumber].Offset;
  source.Stride = buffer ? Stride : target.Streams[StreamNumber].Stride;
  if (recording_) {
    recording_->Values().Streams[StreamNumber] = source;
    recording_->Mask().Streams.set(StreamNumber);
    return D3D_OK;
  }
  // Buffer, offset and stride are compared together, so moving the offset from 0 to 256 in the
  // same buffer still marks the vertex input.
  if (state_.Streams[StreamNumber] == source) return D3D_OK;
  state_.Streams[StreamNumber] = source;
  dirty_ |= kDirtyVertexInput;
  return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer9** ppStreamData, UINT* pOffsetInBytes,
                                UINT* pStride) {
  if (StreamNumber >= kMaxStreams || !ppStreamData || !pOffsetInBytes || !pStride) return D3DERR_INVALIDCALL;
  const StreamSource& source = state_.Streams[StreamNumber];
  *ppStreamData = source.Buffer.Get();
  if (*ppStreamData) (*ppStreamData)->AddRef();
  *pOffsetInBytes = source.Offset;
  *pStride = source.Stride;
  return D3D_OK;
}

// Null unsets the index buffer. The live path makes no comparison and raises no dirty flag; it
// just replaces the binding.
HRESULT Device::SetIndices(IDirect3DIndexBuffer9* pIndexData) {
  IndexBuffer* indices = static_cast<IndexBuffer*>(pIndexData);
  if (indices && !indices->BelongsTo(this)) return D3DERR_INVALIDCALL;
  if (recording_) {
    recording_->Values().Indices = indices;
    recording_->Mask().Indices = true;
    return D3D_OK;
  }
  state_.Indices = indices;
  return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer9** ppIndexData) {
  if (!ppIndexData) return D3DERR_INVALIDCALL;
  *ppIndexData = state_.Indices.Get();
  // The caller must release this added reference. With no index buffer set, the call still
  // succeeds and returns null.
  if (*ppIndexData) (*ppIndexData)->AddRef();
  return D3D_OK;
}
