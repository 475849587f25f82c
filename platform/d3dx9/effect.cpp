// ID3DXEffect over the device: parameters hold D3DX-layout values, passes set their states and shaders, and the
// shaders' constants and samplers are fed from the parameters at BeginPass and CommitChanges.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_set>

#include "platform/d3d9/d3d9_ext.h"
#include "platform/d3dx9/d3dx9effect.h"
#include "platform/d3dx9/effect_parser.h"
#include "platform/d3dx9/effect_preparation.h"
#include "platform/d3dx9/effect_states.h"
#include "platform/d3dx9/shader_entry.h"

namespace {

// A shader constant range fed from a numeric parameter: Count registers from Register.
struct ConstantBinding {
  // Points into the effect's Model, as the handles do. The parameter vectors keep their size after
  // construction, so the address holds for the life of the effect.
  const EffectParameter* Parameter;
  UINT Register;
  // The smaller of the range the shader declares and the registers the parameter fills. A float4x4
  // of 4 registers feeding a range of 3 uploads 3, so CommitChanges reads no further than its
  // register image.
  UINT Count;
};

// A device sampler stage set up from a sampler parameter.
struct SamplerBinding {
  const EffectParameter* Sampler;
  // The stage number comes from the translation of the shader, so one sampler parameter can be
  // bound to different stages by different shaders.
  DWORD Stage;
};

// The result of one compile statement. An entry exists from the first attempt on, also when
// compiling failed; then Ok stays false and the passes set a null shader in its place.
struct CompiledShader {
  bool Ok = false;
  bool Vertex = false;
  HlslTranslation Translation;
  // Kept after the device shader is made, because GetPassDesc hands out a pointer to these words
  // and they form the key under which equal code is shared.
  std::vector<DWORD> Stream;
  // At most one of the two pointers is set, by the kind of the shader. Each entry holds a
  // reference of its own, also when the device shader is shared with another entry.
  IDirect3DVertexShader9* VertexShader = nullptr;
  IDirect3DPixelShader9* PixelShader = nullptr;
  // The translation's constants and samplers with their parameters found once, for every CommitChanges.
  std::vector<ConstantBinding> Constants;
  std::vector<SamplerBinding> Samplers;
};

// A device state a technique may change, saved by Begin and restored by End.
struct SavedState {
  EffectStateKind Kind;
  // The sampler or texture stage, or the light index for lights; 0 for states that have no index.
  DWORD Stage;
  // The Direct3D state number within the kind. Light, light enable and material use 0, since they
  // are saved as a whole and not member by member.
  DWORD Type;
  DWORD Value = 0;
  IDirect3DBaseTexture9* Texture = nullptr;
  D3DLIGHT9 Light{};
  D3DMATERIAL9 Material{};
  D3DMATRIX Matrix{};
  bool Known = true; // false for a light the device has never had: there is nothing to put back
  // Compares the key and leaves out the saved values, so a set of these holds one entry per device
  // state however many passes assign it.
  bool operator<(const SavedState& o) const {
    return std::tie(Kind, Stage, Type) < std::tie(o.Kind, o.Stage, o.Type);
  }
};

// Calls have a fixed order: construction, TakeTranslations, Load, and then the public interface.
// Drawing nests Begin, BeginPass, CommitChanges as needed, EndPass, End. Parameter values can be
// set at any point between them, but reach the device at BeginPass or CommitChanges.
class Effect final : public ID3DXEffect {
 public:
  // The model is moved into its member before addresses are taken, because handles are the
  // addresses of the parameters, techniques and passes inside it. Nothing may add to or reorder
  // those vectors afterwards.
  Effect(IDirect3DDevice9* device, PreprocessedSource source, EffectModel model)
      : Device(device), Source(std::move(source)), Model(std::move(model)) {
    Device->AddRef();
    for (EffectParameter& p : Model.Parameters) Register(p);
    for (EffectTechnique& t : Model.Techniques) {
      Techniques.insert(&t);
      for (EffectParameter& a : t.Annotations) Register(a);
      for (EffectPass& p : t.Passes) {
        Passes.insert(&p);
        for (EffectParameter& a : p.Annotations) Register(a);
      }
    }
  }

  ~Effect() override {
    // A Begin that was not ended still holds references to saved textures and shaders. End puts
    // them back and releases them, and has to run while the device reference is held; without an
    // open Begin it returns an error and does nothing.
    End();
    for (auto& entry : Textures)
      if (entry.second) entry.second->Release();
    // Shared device shaders are released once per entry, matching the AddRef that ShareSameCode
    // made for each.
    for (auto& entry : Shaders) {
      if (entry.second.VertexShader) entry.second.VertexShader->Release();
      if (entry.second.PixelShader) entry.second.PixelShader->Release();
    }
    Device->Release();
  }

  // Takes the translations of the compile statements, one each in EffectCompileStatements order; an effect whose
  // file was not prepared translates them all at once here, so that they run side by side.
  void TakeTranslations(std::vector<ShaderEntryResult> translations, bool translated) {
    // The list is built from the effect's own model, so its addresses are the ones Compile looks
    // up later. Only the order ties a translation to its statement: translations[2] belongs to
    // statements[2].
    std::vector<const StateAssignment*> statements = EffectCompileStatements(Model);
    if (!translated) translations = CompileShaderEntries(Model, Source, EffectCompileEntries(statements), false);
    for (size_t i = 0; i < statements.size(); ++i) Translated[statements[i]] = std::move(translations[i]);
  }

  // Compiles every shader and decides which techniques run on this device. Warnings and errors go to messages.
  bool Load(std::string& messages) {
    // Keyed by state name and message without the line, so a state repeated in many passes is
    // reported once, at the first line that uses it.
    std::set<std::string> warned;
    auto warnState = [&](const StateAssignment& s, const std::string& why) {
      if (warned.insert(s.Name + why).second) messages += Source.Where(s.Line) + ": warning: " + why + "\n";
    };
    for (EffectParameter& p : Model.Parameters) {
      for (const StateAssignment& s : p.States) {
        const EffectStateInfo* info = s.Info;
        if (!info || (info->Kind != EffectStateKind::Sampler && info->Kind != EffectStateKind::Texture))
          warnState(s, "sampler state '" + s.Name + "' is not a Direct3D 9 sampler state; ignored");
        // Runs for unknown states too, where it returns at once because there is no Info to read
        // enum names from.
        SettleConstant(s);
      }
      // Shader variables are compiled even if no pass names them, so their errors show up. The
      // passes below then find the finished entries instead of compiling again.
      for (const StateAssignment& s : p.Shaders)
        if (s.Form == StateAssignment::Compile) Compile(s, messages);
    }
    // An effect with no techniques counts as loadable, for use as a mere set of parameters. With
    // techniques present, at least one has to be able to run.
    bool anyValid = Model.Techniques.empty();
    for (EffectTechnique& t : Model.Techniques) {
      // Holds the first thing that stops the technique; later causes do not replace it. An empty
      // reason means the technique is valid.
      std::string reason;
      bool byDesign = false; // the technique asks for what this device never runs (assembly), no fault of its code
      for (EffectPass& pass : t.Passes) {
        // Collected afresh for each pass, since the link test below concerns the pair of shaders
        // of one pass. A stage the pass does not assign stays null.
        CompiledShader* stages[2] = {nullptr, nullptr}; // vertex, pixel
        for (const StateAssignment& s : pass.States) {
          const EffectStateInfo* info = s.Info;
          SettleConstant(s);
          // The assignment itself asks for something that cannot run. The comma puts both
          // assignments under the same condition, so byDesign describes the reason that was kept.
          if (s.Form == StateAssignment::Unsupported) {
            if (reason.empty()) reason = s.Reason, byDesign = true;
          } else if (!info) {
            warnState(s, "unknown state '" + s.Name + "' ignored");
          } else if (info->Kind == EffectStateKind::Ignored) {
            warnState(s, "state '" + s.Name + "' is not applied by this implementation");
          } else if (info->Kind == EffectStateKind::VertexShader || info->Kind == EffectStateKind::PixelShader) {
            // Kept under the address of the pass's assignment, so ShaderOf finds the compile
            // statement without searching for the variable by name at each BeginPass.
            std::vector<const StateAssignment*>& candidates = Candidates[&s];
            candidates = ShaderCandidates(s);
            if (const StateAssignment* held = UnsupportedShaderHeld(s))
              if (reason.empty()) reason = held->Reason, byDesign = true;
            // Compile stands before the test of reason, so the remaining candidates are compiled
            // and their messages gathered even when the technique has already failed.
            for (const StateAssignment* code : candidates)
              if (!Compile(*code, messages) && reason.empty())
                reason = "shader '" + code->Entry + "' does not compile";
            // The comparison gives 0 for a vertex and 1 for a pixel shader. For an indexed shader
            // array this is the element chosen by the index's value at load time, and that one
            // takes part in the link test.
            stages[info->Kind == EffectStateKind::PixelShader] = ShaderOf(s);
          }
        }
        // Skipped once a reason is known: a shader that did not compile has no device object to
        // link, and a second message would only hide the first cause.
        if (reason.empty() && !D3D9ShadersLink(Device, stages[0] ? stages[0]->VertexShader : nullptr,
                                               stages[1] ? stages[1]->PixelShader : nullptr))
          reason = "the shaders of pass '" + pass.Name + "' do not link on this device";
      }
      // A technique that cannot run is not yet a failure of the effect. The message is a warning
      // when the technique asks for an unsupported kind of shader, and an error when its code is
      // at fault.
      if (!reason.empty())
        messages += Source.Where(t.Line) + (byDesign ? ": warning: " : ": error: ") + "technique '" + t.Name +
                    "' cannot run: " + reason + "\n";
      Valid[&t] = reason.empty();
      // Has to follow the compile loop, since the sampler stages to save come from the Samplers of
      // the compiled shaders. Working out both lists here leaves Begin with nothing but reading
      // the device.
      ToSave[&t] = {StatesChangedBy(t, true), StatesChangedBy(t, false)};
      anyValid = anyValid || reason.empty();
    }
    // The first valid technique in file order becomes current, so a caller that sets none gets one
    // that can run.
    for (EffectTechnique& t : Model.Techniques)
      if (Valid[&t]) {
        Current = &t;
        break;
      }
    // Without a valid technique the first one is current, but Begin refuses it.
    if (!Current && !Model.Techniques.empty()) Current = &Model.Techniques[0];
    return anyValid;
  }

  ULONG AddRef() override { return ++References; }
  // The count starts at 1 for the creator. It is returned from a local copy, because the member is
  // gone after delete.
  ULONG Release() override {
    ULONG left = --References;
    if (left == 0) delete this;
    return left;
  }

  HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) override {
    if (!pDesc) return D3DERR_INVALIDCALL;
    pDesc->Creator = "vexa effect compiler";
    pDesc->Parameters = static_cast<UINT>(Model.Parameters.size());
    pDesc->Techniques = static_cast<UINT>(Model.Techniques.size());
    pDesc->Functions = static_cast<UINT>(Model.Functions.size());
    return D3D_OK;
  }

  HRESULT GetParameterDesc(D3DXHANDLE hParameter, D3DXPARAMETER_DESC* pDesc) override {
    const EffectParameter* p = Parameter(hParameter);
    if (!p || !pDesc) return D3DERR_INVALIDCALL;
    // The names point into the effect's own strings, so the caller must not free them or use them
    // after the effect is released.
    pDesc->Name = p->Name.c_str();
    // A missing semantic is reported as a null pointer, not as an empty string.
    pDesc->Semantic = p->Semantic.empty() ? nullptr : p->Semantic.c_str();
    pDesc->Class = p->Type.Class;
    pDesc->Type = p->Type.Type;
    pDesc->Rows = p->Type.Rows;
    pDesc->Columns = p->Type.Columns;
    pDesc->Elements = p->Type.Elements;
    pDesc->Annotations = static_cast<UINT>(p->Annotations.size());
    pDesc->StructMembers = static_cast<UINT>(p->Type.Members.size());
    pDesc->Flags = (p->Shared ? D3DX_PARAMETER_SHARED : 0) | (Annotations.count(p) ? D3DX_PARAMETER_ANNOTATION : 0);
    pDesc->Bytes = p->Type.Bytes();
    return D3D_OK;
  }

  HRESULT GetTechniqueDesc(D3DXHANDLE hTechnique, D3DXTECHNIQUE_DESC* pDesc) override {
    const EffectTechnique* t = Technique(hTechnique);
    if (!t || !pDesc) return D3DERR_INVALIDCALL;
    pDesc->Name = t->Name.c_str();
    pDesc->Passes = static_cast<UINT>(t->Passes.size());
    pDesc->Annotations = static_cast<UINT>(t->Annotations.size());
    return D3D_OK;
  }

  HRESULT GetPassDesc(D3DXHANDLE hPass, D3DXPASS_DESC* pDesc) override {
    // The handle is looked up as a plain address and followed only if the effect gave it out.
    // Unlike parameters and techniques, a pass cannot be given by name.
    const EffectPass* p = Passes.count(reinterpret_cast<const EffectPass*>(hPass)) ? reinterpret_cast<const EffectPass*>(hPass) : nullptr;
    if (!p || !pDesc) return D3DERR_INVALIDCALL;
    pDesc->Name = p->Name.c_str();
    pDesc->Annotations = static_cast<UINT>(p->Annotations.size());
    pDesc->pVertexShaderFunction = nullptr;
    pDesc->pPixelShaderFunction = nullptr;
    for (const StateAssignment& s : p->States) {
      const EffectStateInfo* info = s.Info;
      if (!info || (info->Kind != EffectStateKind::VertexShader && info->Kind != EffectStateKind::PixelShader)) continue;
      // For an indexed shader array the function depends on the current value of the index, so two
      // calls can describe different shaders.
      const CompiledShader* shader = ShaderOf(s);
      // Points at the stored stream of the shader, which stays in place until the effect is
      // destroyed. A shader that failed to compile is described as null.
      const DWORD* function = shader && shader->Ok ? shader->Stream.data() : nullptr;
      (info->Kind == EffectStateKind::VertexShader ? pDesc->pVertexShaderFunction : pDesc->pPixelShaderFunction) = function;
    }
    return D3D_OK;
  }

  D3DXHANDLE GetParameter(D3DXHANDLE hParameter, UINT Index) override {
    if (hParameter) return nullptr; // members and elements have no handles of their own
    return Index < Model.Parameters.size() ? Handle(&Model.Parameters[Index]) : nullptr;
  }
  D3DXHANDLE GetParameterByName(D3DXHANDLE hParameter, LPCSTR pName) override {
    if (hParameter || !pName) return nullptr;
    // Compares names exactly, while semantics and annotation names below ignore case.
    for (const EffectParameter& p : Model.Parameters)
      if (p.Name == pName) return Handle(&p);
    return nullptr;
  }
  D3DXHANDLE GetParameterBySemantic(D3DXHANDLE hParameter, LPCSTR pSemantic) override {
    if (hParameter || !pSemantic) return nullptr;
    for (const EffectParameter& p : Model.Parameters)
      if (EqualNoCase(p.Semantic, pSemantic)) return Handle(&p);
    return nullptr;
  }
  D3DXHANDLE GetParameterElement(D3DXHANDLE, UINT) override { return nullptr; }
  D3DXHANDLE GetTechnique(UINT Index) override {
    return Index < Model.Techniques.size() ? reinterpret_cast<D3DXHANDLE>(&Model.Techniques[Index]) : nullptr;
  }
  D3DXHANDLE GetTechniqueByName(LPCSTR pName) override {
    if (!pName) return nullptr;
    for (const EffectTechnique& t : Model.Techniques)
      if (t.Name == pName) return reinterpret_cast<D3DXHANDLE>(&t);
    return nullptr;
  }
  // The technique may be given by handle or by name, and the pass index counts from 0 within it.
  // The result is the address that GetPassDesc and AnnotationsOf recognise.
  D3DXHANDLE GetPass(D3DXHANDLE hTechnique, UINT Index) override {
    const EffectTechnique* t = Technique(hTechnique);
    return t && Index < t->Passes.size() ? reinterpret_cast<D3DXHANDLE>(&t->Passes[Index]) : nullptr;
  }
  D3DXHANDLE GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) override {
    const EffectTechnique* t = Technique(hTechnique);
    if (!t || !pName) return nullptr;
    for (const EffectPass& p : t->Passes)
      if (p.Name == pName) return reinterpret_cast<D3DXHANDLE>(&p);
    return nullptr;
  }
  D3DXHANDLE GetAnnotation(D3DXHANDLE hObject, UINT Index) override {
    const std::vector<EffectParameter>* list = AnnotationsOf(hObject);
    return list && Index < list->size() ? Handle(&(*list)[Index]) : nullptr;
  }
  D3DXHANDLE GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) override {
    const std::vector<EffectParameter>* list = AnnotationsOf(hObject);
    if (!list || !pName) return nullptr;
    for (const EffectParameter& a : *list)
      if (EqualNoCase(a.Name, pName)) return Handle(&a);
    return nullptr;
  }

  // Numeric and struct parameters are copied as raw bytes in the D3DX layout, without the
  // conversion by component type that SetFloat and the like perform. The caller's data must
  // already have the parameter's types.
  HRESULT SetValue(D3DXHANDLE hParameter, const void* pData, UINT Bytes) override {
    EffectParameter* p = Parameter(hParameter);
    if (!p || !pData) return D3DERR_INVALIDCALL;
    if (p->Type.Class == D3DXPC_OBJECT) {
      // Of the object types, textures alone have a value here. pData then holds a texture pointer,
      // so an explicit size must cover at least one pointer.
      if (!p->Type.IsTexture() || (Bytes != D3DX_DEFAULT && Bytes < sizeof(void*))) return D3DERR_INVALIDCALL;
      IDirect3DBaseTexture9* texture;
      // Reads the pointer stored at pData, not the memory of the texture. The copy avoids any
      // demand on how pData is aligned.
      std::memcpy(&texture, pData, sizeof texture);
      return SetTexture(hParameter, texture);
    }
    // Too many bytes are cut to the parameter's size and too few change just its beginning. For a
    // float4 of 16 bytes, Bytes = 8 sets x and y and leaves z and w. With D3DX_DEFAULT the caller
    // must supply the full size.
    size_t size = Bytes == D3DX_DEFAULT ? p->Data.size() : std::min<size_t>(Bytes, p->Data.size());
    std::memcpy(p->Data.data(), pData, size);
    return D3D_OK;
  }
  HRESULT GetValue(D3DXHANDLE hParameter, void* pData, UINT Bytes) override {
    EffectParameter* p = Parameter(hParameter);
    if (!p || !pData) return D3DERR_INVALIDCALL;
    if (p->Type.Class == D3DXPC_OBJECT) {
      if (!p->Type.IsTexture() || Bytes < sizeof(void*)) return D3DERR_INVALIDCALL;
      IDirect3DBaseTexture9* texture = nullptr;
      // GetTexture adds a reference, so the caller owns one on the pointer copied out and has to
      // release it.
      GetTexture(hParameter, &texture);
      std::memcpy(pData, &texture, sizeof texture);
      return D3D_OK;
    }
    // Unlike SetValue, a short buffer is refused, not filled in part. D3DX_DEFAULT is the largest
    // UINT and therefore passes this test and the one for textures, leaving the buffer's size to
    // the caller.
    if (Bytes < p->Data.size()) return D3DERR_INVALIDCALL;
    std::memcpy(pData, p->Data.data(), p->Data.size());
    return D3D_OK;
  }

  // The setters from here to SetVector turn their input into doubles and share WriteScalars, which
  // stores them in the parameter's own type. A double holds each INT and FLOAT exactly.
  HRESULT SetBool(D3DXHANDLE h, BOOL b) override { return WriteScalars(h, std::vector<double>{b ? 1.0 : 0.0}); }
  HRESULT SetInt(D3DXHANDLE h, INT n) override { return WriteScalars(h, std::vector<double>{static_cast<double>(n)}); }
  HRESULT SetFloat(D3DXHANDLE h, FLOAT f) override { return WriteScalars(h, std::vector<double>{f}); }
  HRESULT SetFloatArray(D3DXHANDLE h, const FLOAT* pf, UINT Count) override {
    if (!pf) return D3DERR_INVALIDCALL;
    return WriteScalars(h, std::vector<double>(pf, pf + Count));
  }
  // A parameter with fewer than four components takes the leading ones: a float3 keeps x, y and z,
  // and w is dropped.
  HRESULT SetVector(D3DXHANDLE h, const D3DXVECTOR4* pVector) override {
    if (!pVector) return D3DERR_INVALIDCALL;
    return WriteScalars(h, std::vector<double>{pVector->x, pVector->y, pVector->z, pVector->w});
  }
  HRESULT SetMatrix(D3DXHANDLE h, const D3DXMATRIX* pMatrix) override { return WriteMatrix(h, pMatrix, false); }
  HRESULT SetMatrixTranspose(D3DXHANDLE h, const D3DXMATRIX* pMatrix) override { return WriteMatrix(h, pMatrix, true); }
  HRESULT GetBool(D3DXHANDLE h, BOOL* pb) override {
    double v;
    if (!pb || !ReadScalars(h, &v, 1)) return D3DERR_INVALIDCALL;
    *pb = v != 0;
    return D3D_OK;
  }
  HRESULT GetInt(D3DXHANDLE h, INT* pn) override {
    double v;
    if (!pn || !ReadScalars(h, &v, 1)) return D3DERR_INVALIDCALL;
    *pn = static_cast<INT>(v);
    return D3D_OK;
  }
  HRESULT GetFloat(D3DXHANDLE h, FLOAT* pf) override {
    double v;
    if (!pf || !ReadScalars(h, &v, 1)) return D3DERR_INVALIDCALL;
    *pf = static_cast<FLOAT>(v);
    return D3D_OK;
  }
  HRESULT GetFloatArray(D3DXHANDLE h, FLOAT* pf, UINT Count) override {
    // Starts out as zeros, and components past the end of the parameter are read as 0 as well, so
    // asking for more than it has is no error.
    std::vector<double> v(Count);
    if (!pf || !ReadScalars(h, v.data(), Count)) return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < Count; ++i) pf[i] = static_cast<FLOAT>(v[i]);
    return D3D_OK;
  }
  // Missing components come back as 0: for a float3, w is 0 and not 1.
  HRESULT GetVector(D3DXHANDLE h, D3DXVECTOR4* pVector) override {
    double v[4] = {};
    if (!pVector || !ReadScalars(h, v, 4)) return D3DERR_INVALIDCALL;
    *pVector = D3DXVECTOR4(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]), static_cast<float>(v[3]));
    return D3D_OK;
  }
  HRESULT GetMatrix(D3DXHANDLE h, D3DXMATRIX* pMatrix) override {
    const EffectParameter* p = Parameter(h);
    if (!p || !pMatrix || p->Type.Class == D3DXPC_OBJECT) return D3DERR_INVALIDCALL;
    std::vector<double> v(p->Type.Rows * p->Type.Columns);
    ReadScalars(h, v.data(), static_cast<UINT>(v.size()));
    // Elements outside the parameter's rows and columns stay 0. A float3x3 fills the upper left
    // 3x3 and leaves m[3][3] at 0, so the result is not an identity-extended matrix.
    std::memset(pMatrix, 0, sizeof(D3DXMATRIX));
    for (UINT r = 0; r < p->Type.Rows; ++r)
      for (UINT c = 0; c < p->Type.Columns; ++c) pMatrix->m[r][c] = static_cast<float>(v[r * p->Type.Columns + c]);
    return D3D_OK;
  }
  HRESULT SetString(D3DXHANDLE h, LPCSTR pString) override {
    EffectParameter* p = Parameter(h);
    if (!p || !pString || p->Type.Type != D3DXPT_STRING || p->Strings.empty()) return D3DERR_INVALIDCALL;
    p->Strings[0] = pString;
    return D3D_OK;
  }
  // The pointer refers to the parameter's own string and adds no ownership. A later SetString on
  // the same parameter can make it invalid.
  HRESULT GetString(D3DXHANDLE h, LPCSTR* ppString) override {
    const EffectParameter* p = Parameter(h);
    if (!p || !ppString || p->Type.Type != D3DXPT_STRING || p->Strings.empty()) return D3DERR_INVALIDCALL;
    *ppString = p->Strings[0].c_str();
    return D3D_OK;
  }
  HRESULT SetTexture(D3DXHANDLE h, IDirect3DBaseTexture9* pTexture) override {
    const EffectParameter* p = Parameter(h);
    if (!p || !p->Type.IsTexture()) return D3DERR_INVALIDCALL;
    IDirect3DBaseTexture9*& slot = Textures[p];
    // The new reference is taken before the old one is dropped. Setting the texture that is
    // already there could otherwise destroy it between the two calls.
    if (pTexture) pTexture->AddRef();
    if (slot) slot->Release();
    slot = pTexture;
    return D3D_OK;
  }
  // Searches the sampler's state block for its texture assignment and returns the handle of the
  // parameter named there. Null when the handle is unknown, or no texture state names a parameter
  // of the effect.
  D3DXHANDLE SamplerTexture(D3DXHANDLE sampler) {
    const EffectParameter* p = Parameter(sampler);
    if (!p) return nullptr;
    for (const StateAssignment& s : p->States)
      if (s.Info && s.Info->Kind == EffectStateKind::Texture)
        if (const EffectParameter* texture = Referenced(s)) return Handle(texture);
    return nullptr;
  }

  HRESULT GetTexture(D3DXHANDLE h, IDirect3DBaseTexture9** ppTexture) override {
    const EffectParameter* p = Parameter(h);
    if (!p || !ppTexture || !p->Type.IsTexture()) return D3DERR_INVALIDCALL;
    // Uses find and not operator[], so asking for a texture that was never set adds no entry.
    auto it = Textures.find(p);
    *ppTexture = it == Textures.end() ? nullptr : it->second;
    if (*ppTexture) (*ppTexture)->AddRef();
    return D3D_OK;
  }

  HRESULT SetTechnique(D3DXHANDLE hTechnique) override {
    EffectTechnique* t = Technique(hTechnique);
    // Refused between Begin and End: ActivePass points into the current technique, and the pass
    // numbers of BeginPass refer to it.
    if (!t || Active) return D3DERR_INVALIDCALL;
    Current = t;
    return D3D_OK;
  }
  D3DXHANDLE GetCurrentTechnique() override { return reinterpret_cast<D3DXHANDLE>(Current); }
  HRESULT ValidateTechnique(D3DXHANDLE hTechnique) override {
    EffectTechnique* t = Technique(hTechnique);
    if (!t) return D3DERR_INVALIDCALL;
    // Reports the verdict Load reached; no device call is made. Technique returns objects of this
    // effect, and Load has entered each of them in the map.
    return Valid[t] ? D3D_OK : E_FAIL;
  }
  HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) override {
    if (!pTechnique) return D3DERR_INVALIDCALL;
    // A null handle searches from the start. A given technique is itself skipped: the handle of
    // the technique at position 1 starts the search at 2.
    size_t start = 0;
    if (hTechnique) {
      EffectTechnique* t = Technique(hTechnique);
      if (!t) return D3DERR_INVALIDCALL;
      // The subtraction gives the position, because Technique returned an element of this very
      // vector.
      start = static_cast<size_t>(t - Model.Techniques.data()) + 1;
    }
    for (size_t i = start; i < Model.Techniques.size(); ++i)
      if (Valid[&Model.Techniques[i]]) {
        *pTechnique = reinterpret_cast<D3DXHANDLE>(&Model.Techniques[i]);
        return D3D_OK;
      }
    *pTechnique = nullptr;
    // S_FALSE is a success code, so a caller looping with SUCCEEDED must look at the null handle
    // to find the end.
    return S_FALSE;
  }

  HRESULT Begin(UINT* pPasses, DWORD Flags) override {
    // Begin does not nest; a second call before End would overwrite the saved state with values
    // the effect itself has set.
    if (!Current || Active || !Valid[Current]) return D3DERR_INVALIDCALL;
    Active = true;
    Saved.clear();
    // With D3DXFX_DONOTSAVESTATE the list stays empty and SavedShaders stays false, so End
    // restores nothing and the states of the passes remain on the device.
    if (!(Flags & D3DXFX_DONOTSAVESTATE)) SaveState(Flags);
    if (pPasses) *pPasses = static_cast<UINT>(Current->Passes.size());
    return D3D_OK;
  }

  HRESULT BeginPass(UINT Pass) override {
    // The previous pass must have been closed with EndPass. An index equal to the number of passes
    // is already out of range, as passes count from 0.
    if (!Active || ActivePass || Pass >= Current->Passes.size()) return D3DERR_INVALIDCALL;
    ActivePass = &Current->Passes[Pass];
    // Cleared first, so a pass that assigns no shader does not feed constants to the shaders of
    // the pass before it. The shader set on the device is not touched by this.
    PassVertexShader = PassPixelShader = nullptr;
    // Runs in file order, so of two assignments to the same state the later one wins. Shader
    // assignments also record the shaders that CommitChanges feeds.
    for (const StateAssignment& s : ActivePass->States) ApplyState(s);
    // Has to come after the loop, when both shaders of the pass are known. Sampler parameters used
    // by the shaders are applied here and thus override stage states the pass set itself.
    CommitChanges();
    return D3D_OK;
  }

  // Called by BeginPass, and by the application after it changes parameters inside a pass. It
  // sends constants and samplers again but not the pass's other states, which keep the values
  // evaluated at BeginPass.
  HRESULT CommitChanges() override {
    if (!ActivePass) return D3DERR_INVALIDCALL;
    for (const CompiledShader* shader : {PassVertexShader, PassPixelShader}) {
      if (!shader) continue;
      for (const ConstantBinding& c : shader->Constants) {
        const EffectParameter& p = *c.Parameter;
        // Four floats per register, sized for the whole parameter even when the shader uses less
        // of it, because ToRegisters converts the whole value. A parameter of 4 registers needs 16
        // floats.
        Registers.resize(4 * p.Type.Registers());
        p.Type.ToRegisters(p.Data.data(), Registers.data());
        if (shader->Vertex) {
          Device->SetVertexShaderConstantF(c.Register, Registers.data(), c.Count);
        } else {
          Device->SetPixelShaderConstantF(c.Register, Registers.data(), c.Count);
        }
      }
      // Repeated on every commit, so a texture exchanged with SetTexture during a pass reaches its
      // stage.
      for (const SamplerBinding& b : shader->Samplers) ApplySampler(*b.Sampler, b.Stage);
    }
    return D3D_OK;
  }

  HRESULT EndPass() override {
    if (!ActivePass) return D3DERR_INVALIDCALL;
    // Touches no device state: what the pass set stays until another pass changes it or End
    // restores it.
    ActivePass = nullptr;
    return D3D_OK;
  }

  HRESULT End() override {
    if (!Active) return D3DERR_INVALIDCALL;
    // Closes a pass left open as well, so leaving out the last EndPass does no harm to the next
    // Begin.
    ActivePass = nullptr;
    Active = false;
    RestoreState();
    return D3D_OK;
  }

  HRESULT GetDevice(IDirect3DDevice9** ppDevice) override {
    if (!ppDevice) return D3DERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it.
    Device->AddRef();
    *ppDevice = Device;
    return D3D_OK;
  }
  // Shaders and parameters live in managed memory of the layer: nothing to release or rebuild.
  HRESULT OnLostDevice() override { return D3D_OK; }
  HRESULT OnResetDevice() override { return D3D_OK; }

 private:
  ULONG References = 1;
  IDirect3DDevice9* Device;
  // Turns the line numbers of statements into places in the source files for messages, and is also
  // the input for translating the shaders.
  PreprocessedSource Source;
  // Owns the parameters with their current values, the techniques and the passes. Handles and most
  // maps below use addresses inside it.
  EffectModel Model;
  // The addresses that are valid as parameter handles, annotations included. An incoming handle is
  // checked against this set before it is followed.
  std::unordered_set<const EffectParameter*> ParameterHandles;
  std::unordered_set<const EffectParameter*> Annotations;
  std::unordered_set<const EffectTechnique*> Techniques;
  std::unordered_set<const EffectPass*> Passes;
  // The current texture of each texture parameter, with one reference held per entry that is not
  // null. A parameter that was never set has no entry.
  std::map<const EffectParameter*, IDirect3DBaseTexture9*> Textures;
  // A std::map leaves its entries in place when others are added. The pointers in SameCode and the
  // pass's shader pointers depend on that.
  std::map<const StateAssignment*, CompiledShader> Shaders;
  // Compiled shaders by their code: statements that compile the same code (a shader named by a thousand passes)
  // share one device shader, which costs the device a compiled program of its own.
  std::map<std::pair<bool, std::vector<DWORD>>, const CompiledShader*> SameCode;
  std::map<const StateAssignment*, ShaderEntryResult> Translated; // by TakeTranslations, taken by Compile
  // The compile statements each shader assignment of a pass may run (see ShaderCandidates), found at Load.
  std::map<const StateAssignment*, std::vector<const StateAssignment*>> Candidates;
  // The values of state assignments that name no parameter: the same at every BeginPass, evaluated at Load.
  std::map<const StateAssignment*, std::vector<double>> ConstantValues;
  std::vector<double> Values; // the value of an assignment that names a parameter, kept to reuse its memory
  std::map<const EffectTechnique*, bool> Valid;
  // The device states Begin saves for a technique, in the order End restores them; with and without the sampler
  // states its passes and shaders set (D3DXFX_DONOTSAVESAMPLERSTATE).
  struct StatesToSave {
    std::vector<SavedState> All;
    std::vector<SavedState> WithoutSamplers;
  };
  std::map<const EffectTechnique*, StatesToSave> ToSave;
  EffectTechnique* Current = nullptr;
  bool Active = false;
  // Not null exactly while a pass is open; BeginPass, CommitChanges and EndPass check their order
  // by it.
  const EffectPass* ActivePass = nullptr;
  const CompiledShader* PassVertexShader = nullptr;
  const CompiledShader* PassPixelShader = nullptr;
  std::vector<float> Registers; // CommitChanges' register image of one parameter, kept to reuse its memory
  std::vector<SavedState> Saved;
  // The shaders set before Begin, with the references that the device's getters added.
  // RestoreState releases them.
  IDirect3DVertexShader9* SavedVertexShader = nullptr;
  IDirect3DPixelShader9* SavedPixelShader = nullptr;
  // Kept apart from the pointers, because null is a proper saved value: it means the fixed
  // pipeline was in use and has to be set again.
  bool SavedShaders = false;

  static D3DXHANDLE Handle(const EffectParameter* p) { return reinterpret_cast<D3DXHANDLE>(p); }

  // Enters a parameter and, recursively, its annotations as valid handles. The argument must be
  // the object inside Model and not a copy, since its address is what is stored.
  void Register(EffectParameter& p) {
    ParameterHandles.insert(&p);
    for (EffectParameter& a : p.Annotations) {
      Register(a);
      Annotations.insert(&a);
    }
  }

  // A handle we gave out, or else the name of a top-level parameter.
  EffectParameter* Parameter(D3DXHANDLE h) {
    if (!h) return nullptr;
    auto* p = reinterpret_cast<const EffectParameter*>(h);
    // The set is searched first because h may be an address that is no string at all. Reading it
    // as text happens only after no handle matched.
    if (ParameterHandles.count(p)) return const_cast<EffectParameter*>(p);
    for (EffectParameter& q : Model.Parameters)
      if (q.Name == h) return &q;
    return nullptr;
  }
  EffectTechnique* Technique(D3DXHANDLE h) {
    if (!h) return nullptr;
    auto* t = reinterpret_cast<const EffectTechnique*>(h);
    if (Techniques.count(t)) return const_cast<EffectTechnique*>(t);
    for (EffectTechnique& q : Model.Techniques)
      if (q.Name == h) return &q;
    return nullptr;
  }
  const std::vector<EffectParameter>* AnnotationsOf(D3DXHANDLE h) {
    // Handles are tried before names. Among names a parameter wins over a technique of the same
    // name, and passes can be reached by handle alone.
    if (auto* t = reinterpret_cast<const EffectTechnique*>(h); h && Techniques.count(t)) return &t->Annotations;
    if (auto* p = reinterpret_cast<const EffectPass*>(h); h && Passes.count(p)) return &p->Annotations;
    if (const EffectParameter* p = Parameter(h)) return &p->Annotations;
    if (const EffectTechnique* t = Technique(h)) return &t->Annotations;
    return nullptr;
  }

  // ---- values

  HRESULT WriteScalars(D3DXHANDLE h, const std::vector<double>& values) {
    EffectParameter* p = Parameter(h);
    if (!p || p->Type.Class == D3DXPC_OBJECT || p->Type.Class == D3DXPC_STRUCT) return D3DERR_INVALIDCALL;
    // Components take 4 bytes each, and the shorter side decides. Four values for a float3 of 12
    // bytes write 3; one value for a float4 writes x and leaves the rest as it was.
    size_t n = std::min(values.size(), p->Data.size() / 4);
    for (size_t i = 0; i < n; ++i) StoreComponent(p->Type.Type, values[i], p->Data.data() + 4 * i);
    return D3D_OK;
  }

  bool ReadScalars(D3DXHANDLE h, double* out, UINT count) {
    EffectParameter* p = Parameter(h);
    if (!p || p->Type.Class == D3DXPC_OBJECT || p->Type.Class == D3DXPC_STRUCT) return false;
    for (UINT i = 0; i < count; ++i)
      out[i] = 4 * (i + 1) > p->Data.size() ? 0 : LoadComponent(p->Type.Type, p->Data.data() + 4 * i);
    return true;
  }

  HRESULT WriteMatrix(D3DXHANDLE h, const D3DXMATRIX* m, bool transpose) {
    const EffectParameter* p = Parameter(h);
    if (!p || !m || p->Type.Class == D3DXPC_OBJECT || p->Type.Class == D3DXPC_STRUCT) return D3DERR_INVALIDCALL;
    // The parameter's rows and columns out of the 4x4 matrix, row after row as D3DX stores them.
    std::vector<double> values;
    // A float4x3 takes 12 values and leaves out the fourth column. With transpose set, row 0 and
    // column 1 of the parameter come from m[1][0].
    for (UINT r = 0; r < p->Type.Rows; ++r)
      for (UINT c = 0; c < p->Type.Columns; ++c) values.push_back(transpose ? m->m[c][r] : m->m[r][c]);
    return WriteScalars(h, values);
  }

  // ---- shaders

  // The compiled shader a shader assignment sets now: its own compile, the shader variable it names, or the
  // element of a shader array that the current value of the index picks.
  CompiledShader* ShaderOf(const StateAssignment& s) {
    // An indexed array must be resolved again at each call, since its index may depend on a
    // parameter. The other forms always lead to the same statement.
    if (s.Form == StateAssignment::Value && s.Expression.Type == ExpressionNode::Index) return Pick(s);
    auto candidates = Candidates.find(&s);
    if (candidates == Candidates.end() || candidates->second.empty()) return nullptr;
    // For a plain variable the first compile statement counts, as there is no index to choose
    // another.
    auto it = Shaders.find(candidates->second[0]);
    return it == Shaders.end() ? nullptr : &it->second;
  }

  CompiledShader* Pick(const StateAssignment& s) {
    const ExpressionNode& index = s.Expression;
    const EffectParameter* array = Model.FindParameter(index.Children[0].Text);
    std::vector<double> value;
    std::string error;
    // Lookup gets no state here, so names in the index are parameters and not enum names of a
    // state.
    if (!array || !EvaluateExpression(index.Children[1], Lookup(nullptr), value, error) || value.empty()) return nullptr;
    // The index is raised to at least 0 and its fraction cut off: 2.7 picks element 2 and -1 picks
    // element 0. An index past the end gives no shader instead of the last one.
    size_t i = static_cast<size_t>(std::max(0.0, value[0]));
    if (i >= array->Shaders.size()) return nullptr;
    auto it = Shaders.find(&array->Shaders[i]);
    return it == Shaders.end() ? nullptr : &it->second;
  }

  // The compile statements a shader assignment may run: itself, or the shader variable (or all elements of the
  // shader array) it names.
  std::vector<const StateAssignment*> ShaderCandidates(const StateAssignment& s) {
    if (s.Form == StateAssignment::Compile) return {&s};
    if (s.Form != StateAssignment::Value) return {};
    const ExpressionNode* name = &s.Expression;
    // The index is ignored on purpose: its value can change between passes, so each element it
    // might pick has to be a candidate.
    if (name->Type == ExpressionNode::Index) name = &name->Children[0];
    const EffectParameter* variable = name->Type == ExpressionNode::Name ? Model.FindParameter(name->Text) : nullptr;
    std::vector<const StateAssignment*> list;
    if (variable)
      for (const StateAssignment& code : variable->Shaders)
        if (code.Form == StateAssignment::Compile) list.push_back(&code);
    return list;
  }

  // The assembly shader (or other shader that cannot run) a `VertexShader = <Vs>` names: refused like one
  // written in the pass. Null when the variable holds only shaders that compile.
  const StateAssignment* UnsupportedShaderHeld(const StateAssignment& s) const {
    if (s.Form != StateAssignment::Value || s.Expression.Type != ExpressionNode::Name) return nullptr;
    const EffectParameter* variable = Model.FindParameter(s.Expression.Text);
    if (!variable) return nullptr;
    for (const StateAssignment& code : variable->Shaders)
      if (code.Form == StateAssignment::Unsupported) return &code;
    return nullptr;
  }

  // Takes the device shader of an earlier statement with the same code, with a reference of its own.
  bool ShareSameCode(CompiledShader& shader) {
    // The kind of shader is part of the key, so a vertex and a pixel shader are not mixed up even
    // if their words were equal.
    auto same = SameCode.find(std::make_pair(shader.Vertex, shader.Stream));
    if (same == SameCode.end()) return false;
    shader.VertexShader = same->second->VertexShader;
    shader.PixelShader = same->second->PixelShader;
    // An entry releases its shaders in the destructor without knowing about sharing, so it needs a
    // reference of its own.
    if (shader.VertexShader) shader.VertexShader->AddRef();
    if (shader.PixelShader) shader.PixelShader->AddRef();
    return true;
  }

  // Turns the translation of one statement into a device shader and binds its constants and
  // samplers to parameters. Returns whether the shader can be used, and adds the reasons for a
  // failure to messages.
  bool Compile(const StateAssignment& s, std::string& messages) {
    auto found = Shaders.find(&s);
    // A statement is compiled once, whether it succeeded or failed. Several passes may name the
    // same variable, and the translation is moved away on first use, so a second run would find it
    // empty.
    if (found != Shaders.end()) return found->second.Ok;
    // The entry is made before the checks, so that each early return below leaves a failed result
    // with Ok false.
    CompiledShader& shader = Shaders[&s];
    bool wantVertex = EqualNoCase(s.Name, "VertexShader");
    // The profile must agree with the state: a ps_ profile under VertexShader is refused before
    // anything reaches the device.
    if (IsVertexProfile(s.Profile) != wantVertex) {
      messages += Source.Where(s.Line) + ": error: profile '" + s.Profile + "' does not fit " + s.Name + "\n";
      return false;
    }
    auto translated = Translated.find(&s);
    if (translated == Translated.end()) return false; // every compile statement was given by TakeTranslations
    // Two passes that compile the same function say the same: once is enough.
    std::istringstream lines(translated->second.Messages);
    for (std::string line; std::getline(lines, line);)
      if (messages.find(line + "\n") == std::string::npos) messages += line + "\n";
    // Comes after the messages are copied, because a translation that failed has its errors in
    // them.
    if (!translated->second.Ok) return false;
    shader.Translation = std::move(translated->second.Translation);
    shader.Vertex = wantVertex;
    shader.Stream = SerializeShaderCode(shader.Translation.Code);
    // The device is asked for a new shader only if no earlier statement had the same words.
    HRESULT hr = ShareSameCode(shader) ? D3D_OK
                 : wantVertex          ? Device->CreateVertexShader(shader.Stream.data(), &shader.VertexShader)
                                       : Device->CreatePixelShader(shader.Stream.data(), &shader.PixelShader);
    // Does nothing when the code is already listed, so the first statement stays the one that
    // later ones share from.
    if (SUCCEEDED(hr)) SameCode.emplace(std::make_pair(wantVertex, shader.Stream), &shader);
    if (FAILED(hr)) {
      messages += Source.Where(s.Line) + ": error: the device rejects shader '" + s.Entry + "'\n";
      return false;
    }
    for (const ShaderConstantRange& c : shader.Translation.Constants) {
      // A constant with no numeric parameter of its name is left out, so CommitChanges does not
      // set its registers.
      const EffectParameter* p = Model.FindParameter(c.Name);
      if (p && p->Type.IsNumeric())
        shader.Constants.push_back({p, c.Register, std::min<UINT>(c.Count, p->Type.Registers())});
    }
    for (const ShaderSamplerBinding& b : shader.Translation.Samplers)
      if (const EffectParameter* sampler = Model.FindParameter(b.Name)) shader.Samplers.push_back({sampler, b.Stage});
    // Set last: a shader counts as usable only when the device object and its bindings are
    // complete.
    shader.Ok = true;
    return true;
  }

  // ---- states

  // Names in state values: the state's enum names first, then parameters by their current value.
  ExpressionLookup Lookup(const EffectStateInfo* state) {
    // The function keeps the state pointer but reads parameters when it is called, so the result
    // follows the values of that moment.
    return [this, state](const std::string& name, std::vector<double>& values, unsigned& elements) {
      if (EnumValue(state, name, values, elements)) return true;
      const EffectParameter* p = Model.FindParameter(name);
      // Returning false makes the name unknown to the expression. Textures, samplers and structs
      // have no numeric value to offer.
      if (!p || !p->Type.IsNumeric() || p->Type.Class == D3DXPC_STRUCT) return false;
      values.resize(p->Data.size() / 4);
      ReadScalars(Handle(p), values.data(), static_cast<UINT>(values.size()));
      elements = p->Type.Elements;
      return true;
    };
  }

  // An enum name of the state, as a one-component value.
  static bool EnumValue(const EffectStateInfo* state, const std::string& name, std::vector<double>& values,
                        unsigned& elements) {
    DWORD e;
    if (!state || !FindEffectEnum(*state, name, e)) return false;
    // Elements of 0 marks the value as a single one and not an array, in the way parameter types
    // do.
    values.assign(1, static_cast<double>(e));
    elements = 0;
    return true;
  }

  // Keeps the value of an assignment that evaluates with enum names alone: no parameter can change it.
  void SettleConstant(const StateAssignment& s) {
    if (s.Form != StateAssignment::Value || !s.Info) return;
    const EffectStateInfo* state = s.Info;
    auto enums = [state](const std::string& name, std::vector<double>& values, unsigned& elements) {
      return EnumValue(state, name, values, elements);
    };
    std::vector<double> values;
    std::string error;
    // An expression that names a parameter fails here, as only enum names are known. That is no
    // error: it gets no entry and ValueOf evaluates it each time.
    if (EvaluateExpression(s.Expression, enums, values, error) && !values.empty()) ConstantValues[&s] = std::move(values);
  }

  // The value of an assignment: settled at Load, or else evaluated now. Null when it cannot be evaluated.
  const std::vector<double>* ValueOf(const StateAssignment& s, const EffectStateInfo& info) {
    auto constant = ConstantValues.find(&s);
    if (constant != ConstantValues.end()) return &constant->second;
    std::string error;
    if (!EvaluateExpression(s.Expression, Lookup(&info), Values, error) || Values.empty()) return nullptr;
    return &Values;
  }

  // The parameter an object reference names: <Tex>, (Tex), Tex.
  const EffectParameter* Referenced(const StateAssignment& s) {
    const ExpressionNode* n = &s.Expression;
    // For an indexed reference such as Tex[1] this gives the array parameter itself; the index is
    // not evaluated.
    if (n->Type == ExpressionNode::Index) n = &n->Children[0];
    return n->Type == ExpressionNode::Name ? Model.FindParameter(n->Text) : nullptr;
  }

  IDirect3DBaseTexture9* TextureOf(const StateAssignment& s) {
    const EffectParameter* p = Referenced(s);
    auto it = p ? Textures.find(p) : Textures.end();
    // A reference that names no parameter, or one with no texture set, gives null, and the callers
    // then clear the stage.
    return it == Textures.end() ? nullptr : it->second;
  }

  bool Evaluate(const StateAssignment& s, const EffectStateInfo& info, DWORD& value) {
    const std::vector<double>* values = ValueOf(s, info);
    if (!values) return false;
    // Converts the doubles to the DWORD that the device call expects, according to the kind of
    // value the state takes. When evaluation fails, value is left unset, so callers must check the
    // result.
    value = EffectStateValue(info, values->data(), values->size());
    return true;
  }

  // Applies the sampler's state block to one stage, evaluating its values anew. States the block
  // does not mention keep whatever the device has for that stage.
  void ApplySampler(const EffectParameter& sampler, DWORD stage) {
    for (const StateAssignment& s : sampler.States) {
      const EffectStateInfo* info = s.Info;
      if (!info) continue;
      DWORD value;
      if (info->Kind == EffectStateKind::Texture) {
        Device->SetTexture(stage, TextureOf(s));
      } else if (info->Kind == EffectStateKind::Sampler && Evaluate(s, *info, value)) {
        Device->SetSamplerState(stage, static_cast<D3DSAMPLERSTATETYPE>(info->Type), value);
      }
    }
  }

  void ApplyState(const StateAssignment& s) {
    const EffectStateInfo* info = s.Info;
    if (!info) return;
    // An assignment without an index means stage, light or matrix 0.
    DWORD index = s.Index >= 0 ? static_cast<DWORD>(s.Index) : 0;
    DWORD value;
    switch (info->Kind) {
      case EffectStateKind::Render:
        if (Evaluate(s, *info, value)) Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(info->Type), value);
        break;
      case EffectStateKind::TextureStage:
        if (Evaluate(s, *info, value))
          Device->SetTextureStageState(index, static_cast<D3DTEXTURESTAGESTATETYPE>(info->Type), value);
        break;
      case EffectStateKind::Sampler:
        if (Evaluate(s, *info, value)) Device->SetSamplerState(index, static_cast<D3DSAMPLERSTATETYPE>(info->Type), value);
        break;
      case EffectStateKind::Texture:
        Device->SetTexture(index, TextureOf(s));
        break;
      case EffectStateKind::SamplerObject:
        if (const EffectParameter* sampler = Referenced(s)) ApplySampler(*sampler, index);
        break;
      case EffectStateKind::VertexShader: {
        const CompiledShader* shader = s.Form == StateAssignment::Null ? nullptr : ShaderOf(s);
        // A missing or failed shader is set as null rather than leaving the shader of the previous
        // pass in place. Recording it here tells CommitChanges which constants to send.
        PassVertexShader = shader && shader->Ok ? shader : nullptr;
        Device->SetVertexShader(PassVertexShader ? PassVertexShader->VertexShader : nullptr);
        break;
      }
      case EffectStateKind::PixelShader: {
        const CompiledShader* shader = s.Form == StateAssignment::Null ? nullptr : ShaderOf(s);
        PassPixelShader = shader && shader->Ok ? shader : nullptr;
        Device->SetPixelShader(PassPixelShader ? PassPixelShader->PixelShader : nullptr);
        break;
      }
      case EffectStateKind::LightEnable:
        if (Evaluate(s, *info, value)) Device->LightEnable(index, value != 0);
        break;
      case EffectStateKind::Light: {
        D3DLIGHT9 light{};
        // One assignment changes one member, but the device takes a light as a whole. The rest
        // comes from the current light, or from Direct3D's default if this light has never been
        // set.
        if (FAILED(Device->GetLight(index, &light))) light = DefaultLight();
        if (info->Value == EffectValueKind::Integer) {
          if (Evaluate(s, *info, value)) light.Type = static_cast<D3DLIGHTTYPE>(value);
        } else {
          // For light and material states, Type is the byte offset of the member within the
          // Direct3D structure.
          WriteFloats(s, *info, reinterpret_cast<BYTE*>(&light) + info->Type);
        }
        Device->SetLight(index, &light);
        break;
      }
      case EffectStateKind::Material: {
        D3DMATERIAL9 material{};
        // Read first for the same reason as a light: the members this assignment does not name
        // have to survive.
        Device->GetMaterial(&material);
        WriteFloats(s, *info, reinterpret_cast<BYTE*>(&material) + info->Type);
        Device->SetMaterial(&material);
        break;
      }
      case EffectStateKind::Transform: {
        D3DMATRIX matrix{};
        // Here Type names the transform and is no offset, so the 16 floats go to the start of the
        // matrix. If the value cannot be evaluated, the device keeps its old matrix.
        if (WriteFloats(s, *info, reinterpret_cast<BYTE*>(&matrix)))
          Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(TransformType(*info, index)), &matrix);
        break;
      }
      case EffectStateKind::Ignored:
        break;
    }
  }

  // Direct3D's default light: white, directional, pointing down +z.
  static D3DLIGHT9 DefaultLight() {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    return light;
  }

  static DWORD TransformType(const EffectStateInfo& info, DWORD index) {
    // View and projection exist once and ignore the index. Other transforms are numbered in a row:
    // with Type D3DTS_TEXTURE0, which is 16, index 2 gives 18, D3DTS_TEXTURE2.
    return info.Type == D3DTS_VIEW || info.Type == D3DTS_PROJECTION ? info.Type : info.Type + index;
  }

  // Writes the value as floats (1, 3, 4 or 16 of them, by the state's kind) to `out`.
  bool WriteFloats(const StateAssignment& s, const EffectStateInfo& info, BYTE* out) {
    const std::vector<double>* found = ValueOf(s, info);
    if (!found) return false;
    const std::vector<double>& values = *found;
    // The width follows from the state and not from the value, so a value that is too long cannot
    // write past its member.
    size_t count = info.Value == EffectValueKind::Matrix    ? 16
                   : info.Value == EffectValueKind::Vector4 ? 4
                   : info.Value == EffectValueKind::Vector3 ? 3
                                                            : 1;
    for (size_t i = 0; i < count; ++i) {
      // The last component repeats when the value is too short: 0.5 for a four-float state gives
      // 0.5 four times, and (1, 2, 3) gives 1, 2, 3, 3. ValueOf refuses empty values, so size() -
      // 1 does not wrap around.
      float f = static_cast<float>(values[std::min(i, values.size() - 1)]);
      std::memcpy(out + 4 * i, &f, 4);
    }
    return true;
  }

  // Every device state the technique's passes may change, sorted; `samplers`: sampler states included.
  std::vector<SavedState> StatesChangedBy(const EffectTechnique& technique, bool samplers) {
    // The set removes repeats across passes and sorts by kind, stage and type. Values are filled
    // in later by SaveState.
    std::set<SavedState> keys;
    auto addSampler = [&](const EffectParameter& sampler, DWORD stage) {
      for (const StateAssignment& s : sampler.States)
        if (const EffectStateInfo* info = s.Info)
          if (info->Kind == EffectStateKind::Texture || info->Kind == EffectStateKind::Sampler)
            keys.insert({info->Kind, stage, info->Type});
    };
    for (const EffectPass& pass : technique.Passes)
      for (const StateAssignment& s : pass.States) {
        const EffectStateInfo* info = s.Info;
        if (!info) continue;
        DWORD index = s.Index >= 0 ? static_cast<DWORD>(s.Index) : 0;
        switch (info->Kind) {
          case EffectStateKind::Render:
          case EffectStateKind::TextureStage:
          case EffectStateKind::Texture:
            keys.insert({info->Kind, index, info->Type});
            break;
          case EffectStateKind::Sampler:
            if (samplers) keys.insert({info->Kind, index, info->Type});
            break;
          case EffectStateKind::SamplerObject:
            if (const EffectParameter* sampler = Referenced(s)) addSampler(*sampler, index);
            break;
          case EffectStateKind::VertexShader:
          case EffectStateKind::PixelShader:
            // Looks at every shader the assignment may run, since an index can pick another
            // element after Begin. The shaders themselves are not listed; SaveState keeps them
            // apart.
            for (const StateAssignment* code : ShaderCandidates(s)) {
              auto it = Shaders.find(code);
              if (it == Shaders.end() || !samplers) continue;
              for (const SamplerBinding& b : it->second.Samplers) addSampler(*b.Sampler, b.Stage);
            }
            break;
          case EffectStateKind::LightEnable:
          case EffectStateKind::Light:
            // Type 0 merges the assignments to a light's members into one entry, as the whole
            // light is read and written at once.
            keys.insert({info->Kind, index, 0});
            break;
          case EffectStateKind::Material:
            keys.insert({info->Kind, 0, 0});
            break;
          case EffectStateKind::Transform:
            keys.insert({info->Kind, 0, TransformType(*info, index)});
            break;
          case EffectStateKind::Ignored:
            break;
        }
      }
    return {keys.begin(), keys.end()};
  }

  // Records the current value of every device state the technique's passes may change.
  void SaveState(DWORD flags) {
    // Load has made an entry for each technique, and Begin has checked that Current is set, so
    // at() finds one.
    const StatesToSave& lists = ToSave.at(Current);
    // Copies each entry on purpose: the list of the technique is a template without values that
    // the next Begin uses again.
    for (SavedState state : (flags & D3DXFX_DONOTSAVESAMPLERSTATE) ? lists.WithoutSamplers : lists.All) {
      switch (state.Kind) {
        case EffectStateKind::Render:
          Device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state.Type), &state.Value);
          break;
        case EffectStateKind::TextureStage:
          Device->GetTextureStageState(state.Stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state.Type), &state.Value);
          break;
        case EffectStateKind::Sampler:
          Device->GetSamplerState(state.Stage, static_cast<D3DSAMPLERSTATETYPE>(state.Type), &state.Value);
          break;
        case EffectStateKind::Texture:
          // The device adds a reference to the texture it returns, which keeps it alive until
          // RestoreState releases it.
          Device->GetTexture(state.Stage, &state.Texture);
          break;
        case EffectStateKind::LightEnable: {
          BOOL enabled = FALSE;
          // Fails for a light the device does not know yet. Known is then false, and End switches
          // the light off in case a pass has turned it on.
          state.Known = SUCCEEDED(Device->GetLightEnable(state.Stage, &enabled));
          state.Value = enabled;
          break;
        }
        case EffectStateKind::Light:
          state.Known = SUCCEEDED(Device->GetLight(state.Stage, &state.Light));
          break;
        case EffectStateKind::Material:
          Device->GetMaterial(&state.Material);
          break;
        case EffectStateKind::Transform:
          Device->GetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state.Type), &state.Matrix);
          break;
        default:
          break;
      }
      Saved.push_back(state);
    }
    // Shaders are saved whether or not the technique sets any, unless the flag asks to leave them
    // alone.
    SavedShaders = !(flags & D3DXFX_DONOTSAVESHADERSTATE);
    if (SavedShaders) {
      Device->GetVertexShader(&SavedVertexShader);
      Device->GetPixelShader(&SavedPixelShader);
    }
  }

  void RestoreState() {
    for (SavedState& state : Saved) {
      switch (state.Kind) {
        case EffectStateKind::Render:
          Device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(state.Type), state.Value);
          break;
        case EffectStateKind::TextureStage:
          Device->SetTextureStageState(state.Stage, static_cast<D3DTEXTURESTAGESTATETYPE>(state.Type), state.Value);
          break;
        case EffectStateKind::Sampler:
          Device->SetSamplerState(state.Stage, static_cast<D3DSAMPLERSTATETYPE>(state.Type), state.Value);
          break;
        case EffectStateKind::Texture:
          // The texture is handed back to the device before the saved reference is dropped, so it
          // cannot be destroyed in between.
          Device->SetTexture(state.Stage, state.Texture);
          if (state.Texture) state.Texture->Release();
          break;
        case EffectStateKind::LightEnable:
          // A light that was unknown at Begin is disabled, which matches its state before the
          // effect ran.
          Device->LightEnable(state.Stage, state.Known && state.Value);
          break;
        case EffectStateKind::Light:
          if (state.Known) Device->SetLight(state.Stage, &state.Light);
          break;
        case EffectStateKind::Material:
          Device->SetMaterial(&state.Material);
          break;
        case EffectStateKind::Transform:
          Device->SetTransform(static_cast<D3DTRANSFORMSTATETYPE>(state.Type), &state.Matrix);
          break;
        default:
          break;
      }
    }
    // Emptied because the texture references in it have been released; going through the list
    // again would release them twice.
    Saved.clear();
    if (SavedShaders) {
      Device->SetVertexShader(SavedVertexShader);
      Device->SetPixelShader(SavedPixelShader);
      if (SavedVertexShader) SavedVertexShader->Release();
      if (SavedPixelShader) SavedPixelShader->Release();
      // Reset together with the flag, so that a later Begin that saves no shaders leaves nothing
      // for End to set or release.
      SavedVertexShader = nullptr;
      SavedPixelShader = nullptr;
      SavedShaders = false;
    }
  }
};

} // namespace

// Reaches a method that ID3DXEffect does not have. The cast gives null for a null effect or
// another implementation of the interface, and so does the function.
D3DXHANDLE GetSamplerTextureParameter(ID3DXEffect* effect, D3DXHANDLE sampler) {
  auto* ours = dynamic_cast<Effect*>(effect);
  return ours ? ours->SamplerTexture(sampler) : nullptr;
}

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                  LPD3DXINCLUDE, DWORD, ID3DXEffectPool* pPool, LPD3DXEFFECT* ppEffect,
                                  LPD3DXBUFFER* ppCompilationErrors) {
  // Both outputs are cleared before the arguments are checked, so the caller finds null in them on
  // every failure that sets nothing else.
  if (ppCompilationErrors) *ppCompilationErrors = nullptr;
  if (ppEffect) *ppEffect = nullptr;
  // Effect pools are not supported, so passing one is an error. The include handler and the flags
  // are accepted and ignored.
  if (!pDevice || !pSrcFile || !ppEffect || pPool) return D3DERR_INVALIDCALL;
  std::string messages;
  // Warnings are handed over on success too, so the error buffer says nothing about the result;
  // the caller must look at the HRESULT.
  auto finish = [&](HRESULT hr) {
    if (ppCompilationErrors) *ppCompilationErrors = CreateTextBuffer(messages);
    return hr;
  };
  // A prepared file (effect_preparation.h) was parsed and translated as this call would have done it.
  PreparedEffect prepared;
  // Prepared effects are looked up by file name alone. Macros could change the parsed text, so a
  // call with pDefines parses the file itself.
  if (!pDefines && TakePreparedEffect(pSrcFile, prepared))
    messages += prepared.Messages;
  else {
    HRESULT hr = ParseEffectFile(pSrcFile, pDefines, prepared.Source, prepared.Model, messages);
    if (FAILED(hr)) return finish(hr);
  }
  // Source and model move into the effect, which becomes their only owner. From here on a failure
  // has to go through Release.
  auto* effect = new Effect(pDevice, std::move(prepared.Source), std::move(prepared.Model));
  // Must come before Load, whose Compile treats a statement without a translation as failed.
  effect->TakeTranslations(std::move(prepared.Translations), prepared.Translated);
  if (!effect->Load(messages)) {
    messages += std::string(pSrcFile) + ": error: no technique of the effect can run\n";
    // Drops the single reference of the creator, which destroys the effect along with its shaders
    // and its hold on the device. *ppEffect stays null.
    effect->Release();
    return finish(D3DXERR_INVALIDDATA);
  }
  *ppEffect = effect;
  return finish(D3D_OK);
}
