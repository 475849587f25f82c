/*
 * Copies selected device state between the device and a block's own values. The mask decides which
 * entries take part, and both directions walk the same categories with the same indices, so
 * Capture refreshes exactly the entries that Apply later sets. Values that were never captured or
 * filled in through Values() are still applied if their mask entry is set. A new kind of state
 * needs a branch in both methods.
 */
#include "platform/d3d9/state_block.h"

#include "platform/d3d9/device.h"

namespace {

// Samplers are stored in one dense array, while Direct3D numbers the vertex samplers separately.
// Index 5 stays 5, and index 18 becomes D3DVERTEXTEXTURESAMPLER0 + 2.
DWORD SamplerNumber(int index) { return index < 16 ? static_cast<DWORD>(index) : D3DVERTEXTEXTURESAMPLER0 + (index - 16); }

template <class T>
void ReleaseIfSet(T* object) {
  // Getters leave the pointer null when nothing is bound, so null has to be accepted here.
  if (object) object->Release();
}

} // namespace

// Replays the masked entries as ordinary Set calls on the device interface. The values are only
// read, so one block can be applied repeatedly.
HRESULT StateBlock::Apply() {
  IDirect3DDevice9* device = DeviceInterface(device_);
  for (int i = 0; i < kRenderStateCount; ++i) {
    // The array index is itself the Direct3D enum value, so gaps in the enum are simply entries
    // whose mask is not set.
    if (mask_.RenderStates[i]) device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(i), values_.RenderStates[i]);
  }
  for (int stage = 0; stage < kMaxTextureStages; ++stage) {
    for (int i = 0; i < kStageStateCount; ++i) {
      if (mask_.StageStates[stage][i]) {
        device->SetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(i), values_.StageStates[stage][i]);
      }
    }
  }
  for (int sampler = 0; sampler < kMaxSamplers; ++sampler) {
    for (int i = 0; i < kSamplerStateCount; ++i) {
      if (mask_.SamplerStates[sampler][i]) {
        device->SetSamplerState(SamplerNumber(sampler), static_cast<D3DSAMPLERSTATETYPE>(i),
                                values_.SamplerStates[sampler][i]);
      }
    }
    if (mask_.Textures[sampler]) {
      // The block keeps the texture's storage, whereas SetTexture takes the interface, so it is
      // converted back here. An empty entry is applied as null and unbinds the sampler.
      TextureStorage* texture = values_.Textures[sampler].Get();
      device->SetTexture(SamplerNumber(sampler), texture ? &texture->Interface() : nullptr);
    }
  }
  for (int i = 0; i < kTransformCount; ++i) {
    if (mask_.Transforms[i]) device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(i), &values_.Transforms[i]);
  }
  if (mask_.Viewport) device->SetViewport(&values_.Viewport);
  if (mask_.ScissorRect) device->SetScissorRect(&values_.ScissorRect);
  if (mask_.Material) device->SetMaterial(&values_.Material);
  // Light properties and enable flags have separate masks, so a block may carry one without the
  // other. Properties go first: in Direct3D, enabling an index that has no light yet creates a
  // default one.
  for (DWORD index : mask_.Lights) device->SetLight(index, &values_.Lights[index].Light);
  for (DWORD index : mask_.LightEnables) device->LightEnable(index, values_.Lights[index].Enabled);
  for (int i = 0; i < kMaxStreams; ++i) {
    const StreamSource& stream = values_.Streams[i];
    if (mask_.Streams[i]) device->SetStreamSource(i, stream.Buffer.Get(), stream.Offset, stream.Stride);
  }
  if (mask_.Indices) device->SetIndices(values_.Indices.Get());
  if (mask_.Declaration) {
    // Both the FVF code and the declaration are captured, but they set the same binding in
    // Direct3D, so only one is replayed. A nonzero FVF wins; 0 means that the vertex layout came
    // from an explicit declaration.
    if (values_.FVF) {
      device->SetFVF(values_.FVF);
    } else {
      device->SetVertexDeclaration(values_.Declaration.Get());
    }
  }
  if (mask_.VertexShader) device->SetVertexShader(values_.VertexShaderObject.Get());
  if (mask_.PixelShader) device->SetPixelShader(values_.PixelShaderObject.Get());
  // The mask has one entry per register, so constants go out one register at a time, with a count
  // of 1. Registers between two masked ones are left untouched.
  for (int i = 0; i < kFloatRegisters; ++i) {
    if (mask_.VertexFloat[i]) device->SetVertexShaderConstantF(i, values_.VertexConstants.Float[i], 1);
    if (mask_.PixelFloat[i]) device->SetPixelShaderConstantF(i, values_.PixelConstants.Float[i], 1);
  }
  for (int i = 0; i < kIntRegisters; ++i) {
    if (mask_.VertexInt[i]) device->SetVertexShaderConstantI(i, values_.VertexConstants.Int[i], 1);
    if (mask_.PixelInt[i]) device->SetPixelShaderConstantI(i, values_.PixelConstants.Int[i], 1);
  }
  for (int i = 0; i < kBoolRegisters; ++i) {
    // Each bool register is stored as an array, and the API's single BOOL is its first element.
    if (mask_.VertexBool[i]) device->SetVertexShaderConstantB(i, &values_.VertexConstants.Bool[i][0], 1);
    if (mask_.PixelBool[i]) device->SetPixelShaderConstantB(i, &values_.PixelConstants.Bool[i][0], 1);
  }
  return D3D_OK;
}

// Reads the current device values of the masked entries into the block. The mask itself stays as
// it is, so a later Capture covers the same set.
HRESULT StateBlock::Capture() {
  // Capturing while a block records is refused, as in Direct3D.
  if (device_->IsRecording()) return D3DERR_INVALIDCALL;
  IDirect3DDevice9* device = DeviceInterface(device_);
  for (int i = 0; i < kRenderStateCount; ++i) {
    if (mask_.RenderStates[i]) device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(i), &values_.RenderStates[i]);
  }
  for (int stage = 0; stage < kMaxTextureStages; ++stage) {
    for (int i = 0; i < kStageStateCount; ++i) {
      if (mask_.StageStates[stage][i]) {
        device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(i), &values_.StageStates[stage][i]);
      }
    }
  }
  for (int sampler = 0; sampler < kMaxSamplers; ++sampler) {
    for (int i = 0; i < kSamplerStateCount; ++i) {
      if (mask_.SamplerStates[sampler][i]) {
        device->GetSamplerState(SamplerNumber(sampler), static_cast<D3DSAMPLERSTATETYPE>(i),
                                &values_.SamplerStates[sampler][i]);
      }
    }
    if (mask_.Textures[sampler]) {
      IDirect3DBaseTexture9* texture = nullptr;
      device->GetTexture(SamplerNumber(sampler), &texture);
      // StorageOf turns the interface into the storage the block keeps, and null into null. The
      // getter's reference is released only after the assignment, so the object stays alive until
      // the block has taken it. The buffers, declaration and shaders below follow the same order.
      values_.Textures[sampler] = StorageOf(texture);
      ReleaseIfSet(texture);
    }
  }
  for (int i = 0; i < kTransformCount; ++i) {
    if (mask_.Transforms[i]) device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(i), &values_.Transforms[i]);
  }
  if (mask_.Viewport) device->GetViewport(&values_.Viewport);
  if (mask_.ScissorRect) device->GetScissorRect(&values_.ScissorRect);
  if (mask_.Material) device->GetMaterial(&values_.Material);
  for (DWORD index : mask_.Lights) device->GetLight(index, &values_.Lights[index].Light);
  for (DWORD index : mask_.LightEnables) device->GetLightEnable(index, &values_.Lights[index].Enabled);
  for (int i = 0; i < kMaxStreams; ++i) {
    if (!mask_.Streams[i]) continue;
    IDirect3DVertexBuffer9* buffer = nullptr;
    StreamSource& stream = values_.Streams[i];
    // Offset and stride are written straight into the stored stream. The buffer goes through a
    // local because the block keeps it as the layer's own VertexBuffer type.
    device->GetStreamSource(i, &buffer, &stream.Offset, &stream.Stride);
    stream.Buffer = static_cast<VertexBuffer*>(buffer);
    ReleaseIfSet(buffer);
  }
  if (mask_.Indices) {
    IDirect3DIndexBuffer9* indices = nullptr;
    device->GetIndices(&indices);
    values_.Indices = static_cast<IndexBuffer*>(indices);
    ReleaseIfSet(indices);
  }
  if (mask_.Declaration) {
    IDirect3DVertexDeclaration9* declaration = nullptr;
    device->GetVertexDeclaration(&declaration);
    // Captured together with the declaration, because Apply uses the FVF to decide which of the
    // two to set.
    device->GetFVF(&values_.FVF);
    values_.Declaration = static_cast<VertexDeclaration*>(declaration);
    ReleaseIfSet(declaration);
  }
  if (mask_.VertexShader) {
    IDirect3DVertexShader9* shader = nullptr;
    device->GetVertexShader(&shader);
    values_.VertexShaderObject = static_cast<VertexShader*>(shader);
    ReleaseIfSet(shader);
  }
  if (mask_.PixelShader) {
    IDirect3DPixelShader9* shader = nullptr;
    device->GetPixelShader(&shader);
    values_.PixelShaderObject = static_cast<PixelShader*>(shader);
    ReleaseIfSet(shader);
  }
  for (int i = 0; i < kFloatRegisters; ++i) {
    if (mask_.VertexFloat[i]) device->GetVertexShaderConstantF(i, values_.VertexConstants.Float[i], 1);
    if (mask_.PixelFloat[i]) device->GetPixelShaderConstantF(i, values_.PixelConstants.Float[i], 1);
  }
  for (int i = 0; i < kIntRegisters; ++i) {
    if (mask_.VertexInt[i]) device->GetVertexShaderConstantI(i, values_.VertexConstants.Int[i], 1);
    if (mask_.PixelInt[i]) device->GetPixelShaderConstantI(i, values_.PixelConstants.Int[i], 1);
  }
  for (int i = 0; i < kBoolRegisters; ++i) {
    if (mask_.VertexBool[i]) device->GetVertexShaderConstantB(i, &values_.VertexConstants.Bool[i][0], 1);
    if (mask_.PixelBool[i]) device->GetPixelShaderConstantB(i, &values_.PixelConstants.Bool[i][0], 1);
  }
  return D3D_OK;
}
