/*
 * Loads a shader from a render-state file or an effect file and replays it around draw calls. Load
 * remembers the file name and the current directory, so a later reload resolves the same relative
 * names. Loading an effect collects the techniques the device can run, sets its textures once and
 * ties its other parameters to engine constants. Begin then copies the current constants into the
 * effect before the passes run. Both kinds are drawn through the same calls, with Kind choosing
 * the path.
 */
#include "render/shader.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "base/directory_stack.h"
#include "base/log.h"
#include "platform/d3dx9/d3dx9tex.h"
#include "platform/system/current_directory.h"
#include "render/effect_messages.h"
#include "render/release.h"
#include "render/renderer.h"
#include "render/shader_constants.h"

// FileName stays set when loading fails, so ReloadKeepingLastGood can try the file again later.
// The argument must not be this shader's own FileName, which is freed before the copy is made.
bool CShader::Load(const char* file) {
  ReleaseGpuObjects();
  RefCount = 0;
  delete[] FileName;
  FileName = nullptr;
  if (!file) return Loaded = false;
  GetCurrentDirectoryA(sizeof Directory, Directory);
  FileName = new char[std::strlen(file) + 1];
  std::strcpy(FileName, file);
  Loaded = Reload();
  return Loaded;
}

// Releases nothing itself: the loaders write new objects over the members, so the old ones must be
// gone first, as Load sees to.
bool CShader::Reload() {
  PushDir(Directory);
  bool ok = LoadStateFile(FileName) || LoadEffectFile(FileName);
  PopDir();
  return ok;
}

// Directory is pushed before the fresh load because Load records whatever directory is current.
// Id, RefCount, FileName and Directory are not swapped, so holders of the id keep their references
// and simply draw with the new objects.
bool CShader::ReloadKeepingLastGood() {
  if (!FileName) return false;
  CShader fresh;
  PushDir(Directory);
  const bool loaded = fresh.Load(FileName);
  PopDir();
  if (!loaded) return false;
  // The fresh shader leaves with the old objects and releases them.
  std::swap(Loaded, fresh.Loaded);
  std::swap(Kind, fresh.Kind);
  std::swap(TechniqueCount, fresh.TechniqueCount);
  // Technique handles, like those inside Params, belong to the effect that gave them, so they have
  // to change places together with Effect.
  std::swap(Techniques, fresh.Techniques);
  std::swap(TechniqueNames, fresh.TechniqueNames);
  std::swap(StateBlock, fresh.StateBlock);
  std::swap(VertexShader, fresh.VertexShader);
  std::swap(PixelShader, fresh.PixelShader);
  std::swap(Effect, fresh.Effect);
  std::swap(ParamCount, fresh.ParamCount);
  std::swap(Params, fresh.Params);
  return true;
}

// Techniques keeps its old handles; the zero TechniqueCount is what stops Begin from using them.
void CShader::ReleaseGpuObjects() {
  ReleaseAndClear(StateBlock);
  ReleaseAndClear(VertexShader);
  ReleaseAndClear(PixelShader);
  ReleaseAndClear(Effect);
  delete[] Params;
  Params = nullptr;
  ParamCount = 0;
  TechniqueCount = 0;
}

void CShader::Destroy() {
  delete[] FileName;
  FileName = nullptr;
  ReleaseGpuObjects();
  Loaded = false;
}

bool CShader::LoadEffectFile(const char* path) {
  IDirect3DDevice9* device = g_Renderer.Device;
  ID3DXBuffer* errors = nullptr;
  HRESULT hr = D3DXCreateEffectFromFileA(device, path, nullptr, nullptr, 0, nullptr, &Effect, &errors);
  if (FAILED(hr) || !Effect) {
    LogPrint("ERR: Can't load D3D Effect file %s\n", path);
    if (errors) LogPrint("%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    ReleaseAndClear(errors);
    Effect = nullptr;
    return false;
  }
  // The effect loads while some of its techniques may not: each of their errors is said once, here.
  if (errors) LogEffectMessages(static_cast<const char*>(errors->GetBufferPointer()));
  ReleaseAndClear(errors);
  Kind = 1;

  TechniqueCount = 0;
  D3DXHANDLE technique = nullptr;
  // A null handle asks for the first valid technique. The end of the list is reported by a success
  // code with a null handle, hence the second test. Indices count valid techniques only: if the
  // first of three cannot run, index 0 is the file's second.
  while (TechniqueCount < kMaxTechniques && SUCCEEDED(Effect->FindNextValidTechnique(technique, &technique)) &&
         technique) {
    D3DXTECHNIQUE_DESC desc{};
    Effect->GetTechniqueDesc(technique, &desc);
    Techniques[TechniqueCount] = technique;
    std::snprintf(TechniqueNames[TechniqueCount], sizeof TechniqueNames[0], "%s", desc.Name ? desc.Name : "");
    ++TechniqueCount;
  }
  // An effect without a technique that runs (an empty file, say) would draw nothing at all; failing the load lets
  // the caller say so and fall back (a filter to the plain filter) instead of a layer silently vanishing.
  if (TechniqueCount == 0) {
    LogPrint("ERR: D3D Effect file %s has no technique that can run\n", path);
    ReleaseAndClear(Effect);
    Kind = 0;
    return false;
  }

  ParamCount = 0;
  while (Effect->GetParameter(nullptr, ParamCount)) ++ParamCount;
  Params = ParamCount ? new TParamBinding[ParamCount] : nullptr;
  for (int32_t i = 0; i < ParamCount; ++i) {
    TParamBinding& binding = Params[i];
    binding.Handle = Effect->GetParameter(nullptr, i);
    // Stays -1 for texture parameters that leave the loop early, which makes Begin skip them.
    binding.ConstantIndex = -1;
    D3DXPARAMETER_DESC desc{};
    Effect->GetParameterDesc(binding.Handle, &desc);
    if (desc.Type == D3DXPT_TEXTURE) {
      LogPrint("WAR: %s: texture parameter '%s' has the generic type texture, which is not loaded from its "
               "SasResourceAddress: it samples black; declare it texture2D or textureCUBE\n", path, desc.Name);
    } else if (desc.Type == D3DXPT_TEXTURE1D || desc.Type == D3DXPT_TEXTURE3D) {
      LogPrint("WAR: %s: texture parameter '%s' is set by nothing (only texture2D and textureCUBE are loaded from "
               "a SasResourceAddress): it samples black\n", path, desc.Name);
    }
    if (desc.Type == D3DXPT_TEXTURE2D || desc.Type == D3DXPT_TEXTURECUBE) {
      D3DXHANDLE annotation = Effect->GetAnnotationByName(binding.Handle, "SasResourceAddress");
      const char* file = nullptr;
      // A missing annotation or an unreadable image costs only this texture; the effect still
      // loads.
      if (!annotation || FAILED(Effect->GetString(annotation, &file)) || !file) {
        LogPrint("ERR: Can't find SasResourceAddress on FX %s\n", path);
        continue;
      }
      IDirect3DBaseTexture9* texture = nullptr;
      if (desc.Type == D3DXPT_TEXTURE2D) {
        IDirect3DTexture9* t = nullptr;
        hr = D3DXCreateTextureFromFileA(device, file, &t);
        texture = t;
      } else {
        IDirect3DCubeTexture9* t = nullptr;
        hr = D3DXCreateCubeTextureFromFileA(device, file, &t);
        texture = t;
      }
      if (FAILED(hr) || !texture) {
        LogPrint("ERR: Can't load texture %s from FX %s\n", file, path);
        continue;
      }
      Effect->SetTexture(binding.Handle, texture);
      texture->Release(); // the effect holds the only reference now
      continue;
    }
    // A non-empty semantic wins over the parameter's name, even if only the name would match.
    // Without a match the index is -1 and the parameter keeps the value the effect file gave it.
    binding.ConstantIndex = FindShaderConstant(desc.Semantic && *desc.Semantic ? desc.Semantic : desc.Name);
  }
  // Has to follow the loop above, since it asks the effect which textures have been set.
  WarnOfUnsetSamplerTextures(path);

  // Between these two calls the device records the states instead of applying them. The block
  // gives each of the four stages its own coordinate set, stage 2 reading set 2.
  device->BeginStateBlock();
  for (DWORD stage = 0; stage < 4; ++stage) device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
  device->EndStateBlock(&StateBlock);
  return true;
}

// Texture parameters are set here only, from their SasResourceAddress; render targets and the engine's own
// textures reach the shaders through sampler stages instead. A sampler naming a texture left unset samples black.
void CShader::WarnOfUnsetSamplerTextures(const char* path) {
  for (int32_t i = 0; i < ParamCount; ++i) {
    D3DXPARAMETER_DESC sampler{};
    Effect->GetParameterDesc(Params[i].Handle, &sampler);
    // Relies on the sampler types being consecutive in the D3DX enumeration.
    if (sampler.Type < D3DXPT_SAMPLER || sampler.Type > D3DXPT_SAMPLERCUBE) continue;
    D3DXHANDLE textureParameter = GetSamplerTextureParameter(Effect, Params[i].Handle);
    IDirect3DBaseTexture9* texture = nullptr;
    if (!textureParameter || FAILED(Effect->GetTexture(textureParameter, &texture))) continue;
    if (texture) {
      // GetTexture added a reference, which must be given back.
      texture->Release();
      continue;
    }
    D3DXPARAMETER_DESC desc{};
    Effect->GetParameterDesc(textureParameter, &desc);
    LogPrint("WAR: %s: sampler '%s' samples texture parameter '%s', which nothing sets: it samples black\n", path,
             sampler.Name, desc.Name);
  }
}

int CShader::Begin(int technique) {
  if (!Loaded) return 0;
  // A render-state file is a single pass, whatever technique is asked for.
  if (Kind == 0) return 1;
  // An index outside the valid techniques draws nothing.
  if (!Effect || technique < 0 || technique >= TechniqueCount) return 0;
  Effect->SetTechnique(Techniques[technique]);
  // D3DX_DEFAULT copies as many bytes as the parameter holds, so the data at the constant's index
  // must be at least that long. Values changed after this point wait for the next Begin.
  for (int32_t i = 0; i < ParamCount; ++i)
    if (Params[i].ConstantIndex >= 0)
      Effect->SetValue(Params[i].Handle, ShaderConstantData(Params[i].ConstantIndex), D3DX_DEFAULT);
  UINT passes = 0;
  // With flags 0 the effect saves the device state it is about to change and restores it in End,
  // so a successful Begin needs its End.
  if (FAILED(Effect->Begin(&passes, 0))) return 0;
  return static_cast<int>(passes);
}

void CShader::BeginPass(int pass) {
  IDirect3DDevice9* device = g_Renderer.Device;
  // Applied before the effect's pass, so that states set by the pass itself win.
  if (StateBlock) StateBlock->Apply();
  if (Kind == 0) {
    // A null shader is set as well: it selects the fixed-function pipeline and clears what an
    // earlier draw left bound.
    device->SetVertexShader(VertexShader);
    device->SetPixelShader(PixelShader);
    return;
  }
  if (Effect) Effect->BeginPass(static_cast<UINT>(pass));
}

void CShader::EndPass() {
  if (Kind == 1 && Effect) Effect->EndPass();
}

void CShader::End() {
  if (Kind == 1 && Effect) Effect->End();
}

// Looks only at pass 0 of the first technique in the file. Whatever cannot be examined counts as
// having no vertex shader.
bool CShader::HasNoVertexShader() {
  if (!Loaded) return true;
  if (Kind == 0) return VertexShader == nullptr;
  if (!Effect) return true;
  D3DXHANDLE technique = Effect->GetTechnique(0);
  D3DXHANDLE pass = technique ? Effect->GetPass(technique, 0) : nullptr;
  D3DXPASS_DESC desc{};
  if (!pass || FAILED(Effect->GetPassDesc(pass, &desc))) return true;
  return desc.pVertexShaderFunction == nullptr;
}
