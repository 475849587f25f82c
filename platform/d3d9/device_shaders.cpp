// Vertex and pixel shaders and their constant registers.
#include <cstring>

#include "platform/d3d9/device.h"
#include "platform/d3d9/state_block.h"

// Checks shader bytecode and wraps it in shader objects, links vertex and pixel stages into
// programs, and keeps the bound shaders and their constant registers. Creation parses the words
// and compiles a stage straight away; the setters then store values and raise dirty flags, or
// write into the state block while one records. LinkProgram joins the shaders it is given with the
// current device state and fills a missing one from the fixed-function stages. A shader's id ties
// it to its entries in programs_, so dropping one goes through ForgetShader.
void DeviceForgetShader(Device* device, uint64_t shaderId) { device->ForgetShader(shaderId); }

namespace {

// Measures, parses and checks the function before copying it, so words stays untouched on failure
// although code may already be filled. A pixel shader passed to CreateVertexShader is refused
// here.
bool ParseFunction(const DWORD* function, bool pixel, std::vector<DWORD>& words, ShaderCode& code) {
  UINT size = ShaderCodeSize(function);
  if (size == 0 || !ParseShaderCode(function, code) || code.Pixel != pixel) return false;
  words.assign(function, function + size);
  return true;
}

// Whether registers start..start+count-1 exist in a bank of N.
template <class T, size_t N>
bool RangeFits(const T (&)[N], UINT start, UINT count) {
  // Subtracting avoids the wrap of start + count. For 256 float registers, start 250 with count 6
  // passes and count 7 fails; start 0xFFFFFFFF with count 2 would sum to 1, but fails the first
  // test. A count of 0 passes even at start 256.
  return start <= N && count <= N - start;
}

} // namespace

// The pixel stage is obtained first because both kinds of vertex stage are built against it. A
// null pointer selects the fixed-function stage for that half; points affects just the fixed pixel
// key.
LinkedProgram& Device::LinkProgram(VertexShader* vertexShader, PixelShader* pixelShader, bool points, bool flat) {
  // The alpha test and flat shading apply after any pixel shader, as to the fixed-function stage.
  const CompiledStage& pixel =
      pixelShader ? programs_->UserPixelStage(*pixelShader, ActiveAlphaFunc(state_.RenderStates), flat)
                  : programs_->FixedPixelStage(MakeFFPixelKey(state_, points));
  if (vertexShader) return programs_->Link(programs_->UserVertexStage(*vertexShader, pixel, flat), pixel);
  // A user vertex shader has returned above, so the layout matters just to the fixed-function key.
  // Without a declaration the key is made from an empty layout.
  VertexLayout layout = state_.Declaration ? state_.Declaration->Layout() : VertexLayout{};
  const CompiledStage& vertex = programs_->FixedVertexStage(MakeFFVertexKey(state_, layout, pixel.Slots, flat), pixel);
  return programs_->Link(vertex, pixel);
}

// Tries the pair with points and flat off under the current state, and takes a program name of 0
// as failure. A null shader stands for the fixed-function stage.
bool Device::ShadersLink(IDirect3DVertexShader9* pVertexShader, IDirect3DPixelShader9* pPixelShader) {
  const LinkedProgram& linked =
      LinkProgram(static_cast<VertexShader*>(pVertexShader), static_cast<PixelShader*>(pPixelShader), false, false);
  dirty_ |= kDirtyProgram; // linking made its program current
  return linked.Name != 0;
}

// The current program is dropped without asking whether it used the shader, so program_ cannot
// keep pointing at an entry that Forget removed. The dirty flag makes the device choose a program
// again.
void Device::ForgetShader(uint64_t shaderId) {
  programs_->Forget(shaderId);
  program_ = nullptr;
  dirty_ |= kDirtyProgram;
}

HRESULT Device::CreateVertexShader(const DWORD* pFunction, IDirect3DVertexShader9** ppShader) {
  std::vector<DWORD> words;
  ShaderCode code;
  // Cleared before any check, so that the caller reads null after each failure below.
  if (ppShader) *ppShader = nullptr;
  if (!ppShader || !ParseFunction(pFunction, false, words, code)) return D3DERR_INVALIDCALL;
  VertexShader* shader = new VertexShader(this, nextShaderId_++, std::move(words), std::move(code));
  // GLSL that does not compile is refused here, with the compiler's log, rather than at the first draw.
  if (!programs_->UserVertexStage(*shader, CompiledStage{}).Shader) {
    shader->Release();
    return D3DERR_INVALIDCALL;
  }
  *ppShader = shader;
  return D3D_OK;
}

// Works like CreateVertexShader. The trial compile uses the default alpha test and shading
// arguments; LinkProgram later asks for the variant that the render states need.
HRESULT Device::CreatePixelShader(const DWORD* pFunction, IDirect3DPixelShader9** ppShader) {
  std::vector<DWORD> words;
  ShaderCode code;
  if (ppShader) *ppShader = nullptr;
  if (!ppShader || !ParseFunction(pFunction, true, words, code)) return D3DERR_INVALIDCALL;
  PixelShader* shader = new PixelShader(this, nextShaderId_++, std::move(words), std::move(code));
  if (!programs_->UserPixelStage(*shader).Shader) {
    shader->Release();
    return D3DERR_INVALIDCALL;
  }
  *ppShader = shader;
  return D3D_OK;
}

// Null is accepted and returns vertex processing to the fixed-function stage. The binding keeps
// the shader alive without an application reference, so the application may release its own while
// the shader is set.
HRESULT Device::SetVertexShader(IDirect3DVertexShader9* pShader) {
  VertexShader* shader = static_cast<VertexShader*>(pShader);
  if (recording_) {
    recording_->Values().VertexShaderObject = shader;
    recording_->Mask().VertexShader = true;
    return D3D_OK;
  }
  if (state_.VertexShaderObject.Get() == shader) return D3D_OK;
  state_.VertexShaderObject = shader;
  dirty_ |= kDirtyProgram;
  vertexConstantsDirty_ = true;
  return D3D_OK;
}

// Succeeds with null when no shader is set; otherwise the caller owns the added reference and must
// release it.
HRESULT Device::GetVertexShader(IDirect3DVertexShader9** ppShader) {
  if (!ppShader) return D3DERR_INVALIDCALL;
  *ppShader = state_.VertexShaderObject.Get();
  if (*ppShader) (*ppShader)->AddRef();
  return D3D_OK;
}

HRESULT Device::SetPixelShader(IDirect3DPixelShader9* pShader) {
  PixelShader* shader = static_cast<PixelShader*>(pShader);
  if (recording_) {
    recording_->Values().PixelShaderObject = shader;
    recording_->Mask().PixelShader = true;
    return D3D_OK;
  }
  if (state_.PixelShaderObject.Get() == shader) return D3D_OK;
  state_.PixelShaderObject = shader;
  dirty_ |= kDirtyProgram;
  pixelConstantsDirty_ = true;
  return D3D_OK;
}

HRESULT Device::GetPixelShader(IDirect3DPixelShader9** ppShader) {
  if (!ppShader) return D3DERR_INVALIDCALL;
  *ppShader = state_.PixelShaderObject.Get();
  if (*ppShader) (*ppShader)->AddRef();
  return D3D_OK;
}

// The twelve constant setters and getters differ only in the register file, the bank and the recording mask.
// Registers set to the values they already hold leave the bank clean, so they are not uploaded again.
#define D3D9_CONSTANT_ACCESSORS(Stage, Suffix, Type, Bank, Width, Dirty)                                        \
  HRESULT Device::Set##Stage##ShaderConstant##Suffix(UINT StartRegister, const Type* pConstantData, UINT Count) { \
    ShaderConstants& live = state_.Stage##Constants;                                                           \
    if (!pConstantData || !RangeFits(live.Bank, StartRegister, Count)) return D3DERR_INVALIDCALL;              \
    ShaderConstants& target = recording_ ? recording_->Values().Stage##Constants : live;                      \
    bool changed = false;                                                                                      \
    for (UINT i = 0; i < Count; ++i) {                                                                         \
      void* reg = target.Bank[StartRegister + i];                                                              \
      const Type* value = pConstantData + i * Width;                                                           \
      if (std::memcmp(reg, value, Width * sizeof(Type)) != 0) {                                                \
        std::memcpy(reg, value, Width * sizeof(Type));                                                         \
        changed = true;                                                                                        \
      }                                                                                                        \
      if (recording_) recording_->Mask().Stage##Bank.set(StartRegister + i);                                  \
    }                                                                                                          \
    if (!recording_ && changed) Dirty = true;                                                                  \
    return D3D_OK;                                                                                             \
  }                                                                                                            \
  HRESULT Device::Get##Stage##ShaderConstant##Suffix(UINT StartRegister, Type* pConstantData, UINT Count) {       \
    const ShaderConstants& live = state_.Stage##Constants;                                                     \
    if (!pConstantData || !RangeFits(live.Bank, StartRegister, Count)) return D3DERR_INVALIDCALL;              \
    for (UINT i = 0; i < Count; ++i) {                                                                         \
      std::memcpy(pConstantData + i * Width, live.Bank[StartRegister + i], Width * sizeof(Type));              \
    }                                                                                                          \
    return D3D_OK;                                                                                             \
  }

// Width is the number of values per register: SetVertexShaderConstantF(10, data, 2) copies
// data[0..3] to Float[10] and data[4..7] to Float[11]. For Bool it is 1, so a call fills the first
// int of a padded row and leaves the other three alone. The comparison is bytewise, so 0.0f and
// -0.0f count as different. While recording, mask bits are set even for unchanged values, and the
// dirty flag is left alone.
D3D9_CONSTANT_ACCESSORS(Vertex, F, float, Float, 4, vertexConstantsDirty_)
D3D9_CONSTANT_ACCESSORS(Vertex, I, int, Int, 4, vertexConstantsDirty_)
D3D9_CONSTANT_ACCESSORS(Vertex, B, BOOL, Bool, 1, vertexConstantsDirty_)
D3D9_CONSTANT_ACCESSORS(Pixel, F, float, Float, 4, pixelConstantsDirty_)
D3D9_CONSTANT_ACCESSORS(Pixel, I, int, Int, 4, pixelConstantsDirty_)
D3D9_CONSTANT_ACCESSORS(Pixel, B, BOOL, Bool, 1, pixelConstantsDirty_)

#undef D3D9_CONSTANT_ACCESSORS
