#include "postfx/filter_freeframe.h"

#include <tinyxml2.h>

#include <cstring>
#include <map>

#include "base/log.h"
#include "base/xml_read.h"
#include "fx/fx.h"
#include "platform/system/dynamic_library.h"
#include "postfx/plugin_library.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

bool Failed(FFMixed result) { return result.UIntValue == FF_FAIL; }

// Pointer results fail as null or as FF_FAIL in the low half, whatever the upper half holds.
bool FailedPointer(FFMixed result) { return !result.PointerValue || Failed(result); }

// Filters using each loaded library. The library is loaded once however many filters use it, and FreeFrame
// initialises a library once: before its first instance, and de-initialises it after its last.
std::map<HMODULE, int> LibraryUsers;

} // namespace

FFMixed CFilterFreeframe::Call(uint32_t code, FFMixed input, void* instance) { return PlugMain(code, input, instance); }

FFMixed CFilterFreeframe::Call(uint32_t code, uint32_t input, void* instance) {
  FFMixed value;
  value.PointerValue = nullptr; // the upper half is zero, not left over
  value.UIntValue = input;
  return Call(code, value, instance);
}

bool CFilterFreeframe::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  const char* plugin = XmlGetText(filter, "plugin", nullptr);
  if (!plugin) {
    LogPrint("ERR: CFilterFreeframe has no plugin in filter %s\n", Name.c_str());
    return Fail(false);
  }
  Library = LoadPluginLibrary("CFilterFreeframe", plugin);
  if (!Library) {
    LogPrint("ERR: CFilterFreeframe can't load library %s\n", plugin);
    return Fail(false);
  }
  FrameWidth = XmlGetInt(filter, "width", 256);
  FrameHeight = XmlGetInt(filter, "height", 256);
  PlugMain = reinterpret_cast<FF_Main_FuncPtr>(GetProcAddress(Library, "plugMain"));
  if (!PlugMain) {
    LogPrint("ERR: CFilterFreeframe can't find plugMain function in plugin %s\n", plugin);
    return Fail(false);
  }
  if (!InitialisePlugin(plugin)) return Fail(false);
  if (!CreateFrames(plugin) || !Instantiate(plugin)) return Fail(true);
  BuildVars();
  return true;
}

// The plug-in copies the frame format; the struct need not outlive the call.
FFMixed CFilterFreeframe::CallWithFrameFormat(uint32_t code) {
  VideoInfoStruct video = {static_cast<uint32_t>(FrameWidth), static_cast<uint32_t>(FrameHeight), FF_DEPTH_32,
                           FF_ORIGIN_TOP_LEFT};
  FFMixed input;
  input.PointerValue = &video;
  return Call(code, input);
}

bool CFilterFreeframe::InitialisePlugin(const char* plugin) {
  int& users = LibraryUsers[Library];
  if (users > 0) {
    ++users;
    return true;
  }
  // 1.0 plug-ins take no input; older ones read the frame format here, so they are given it.
  const FFMixed result = CallWithFrameFormat(FF_INITIALISE);
  if (result.UIntValue == FF_SUCCESS) {
    users = 1;
    return true;
  }
  LibraryUsers.erase(Library);
  if (Failed(result))
    LogPrint("ERR: CFilterFreeframe version is not compatible with plugin %s\n", plugin);
  else
    LogPrint("ERR: CFilterFreeframe can't load plugin %s. Return code = %d\n", plugin,
             static_cast<int32_t>(result.UIntValue));
  return false;
}

bool CFilterFreeframe::CreateFrames(const char* plugin) {
  if (FrameWidth > 0 && FrameHeight > 0) {
    FrameTarget = g_Pool->CreateTexture(FrameWidth, FrameHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
    FrameCopy =
        g_Pool->CreateTexture(FrameWidth, FrameHeight, D3DFMT_A8R8G8B8, false, false, false, kTextureSystemMemory);
  }
  if (FrameTarget >= 0 && FrameCopy >= 0) return true;
  LogPrint("ERR: CFilterFreeframe can't make a %dx%d frame for plugin %s\n", FrameWidth, FrameHeight, plugin);
  return false;
}

bool CFilterFreeframe::Instantiate(const char* plugin) {
  const FFMixed instance = CallWithFrameFormat(FF_INSTANTIATE);
  if (FailedPointer(instance)) {
    LogPrint("ERR: CFilterFreeframe can't instantiate plugin %s\n", plugin);
    return false;
  }
  PluginInstance = instance.PointerValue;
  return true;
}

// One slider per parameter, named by the plug-in and set to its default.
void CFilterFreeframe::BuildVars() {
  const FFMixed count = Call(FF_GETNUMPARAMETERS, 0u, PluginInstance);
  const int32_t n = Failed(count) ? 0 : static_cast<int32_t>(count.UIntValue);
  Vars.assign(n + 1, TVar{});
  for (int32_t i = 0; i < n; ++i) {
    TVar& var = Vars[i];
    var.Class = VAR_SLIDER;
    var.Index = i;
    var.Flag = 1;
    const FFMixed name = Call(FF_GETPARAMETERNAME, static_cast<uint32_t>(i), PluginInstance);
    // 16 characters that need not end in NUL; the record keeps 15 and its terminator.
    if (!FailedPointer(name)) {
      const char* text = static_cast<const char*>(name.PointerValue);
      const void* end = memchr(text, '\0', FF_PARAMETER_NAME_SIZE);
      const size_t length = end ? static_cast<const char*>(end) - text : FF_PARAMETER_NAME_SIZE;
      memcpy(var.Name, text, length < sizeof var.Name ? length : sizeof var.Name - 1);
    }
    const FFMixed value = Call(FF_GETPARAMETERDEFAULT, static_cast<uint32_t>(i), PluginInstance);
    if (!Failed(value)) SetVar(i, &value.FloatValue);
  }
  Vars[n].Class = VAR_END;
}

void CFilterFreeframe::ReleaseFrames() {
  g_Pool->ReleaseTexture(FrameTarget);
  g_Pool->ReleaseTexture(FrameCopy);
  FrameTarget = FrameCopy = -1;
}

// The frames released, the plug-in de-initialised (when this filter initialised it and was its last user) and
// its library unloaded.
void CFilterFreeframe::Unload(bool initialised) {
  ReleaseFrames();
  if (initialised && --LibraryUsers[Library] == 0) {
    Call(FF_DEINITIALISE, 0u);
    LibraryUsers.erase(Library);
  }
  if (Library) FreeLibrary(Library);
  Library = nullptr;
  PlugMain = nullptr;
}

bool CFilterFreeframe::Fail(bool initialised) {
  Unload(initialised);
  CFilter::End();
  return false;
}

void CFilterFreeframe::End() {
  if (!Initialised) return;
  Call(FF_DEINSTANTIATE, 0u, PluginInstance);
  PluginInstance = nullptr;
  Vars.clear();
  Unload(true);
  CFilter::End();
}

void CFilterFreeframe::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  if (!Initialised) return;
  renderer->ApplyDefaultStates();
  // The copies run outside a scene.
  renderer->EndScene();
  ReadBackFrame(info);
  ProcessFrame();
  UploadFrame();
  renderer->SetRenderTarget(-1);
  renderer->BeginScene();

  SetupBlend(renderer, info, layerAlpha);
  g_Pool->BindTexture(FrameTarget, 0);
  // Plug-ins often leave alpha undefined: the layer alpha alone decides the opacity.
  renderer->Device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  renderer->Device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TFACTOR);
  renderer->DrawFullscreenQuad();
}

void CFilterFreeframe::ReadBackFrame(const TFXTargetInfo* info) {
  const CTexture* source = g_Pool->GetTexture(info->Target);
  const CTexture* target = g_Pool->GetTexture(FrameTarget);
  const CTexture* copy = g_Pool->GetTexture(FrameCopy);
  if (!source || !source->Surface || !target || !copy) return;
  IDirect3DDevice9* device = g_Renderer.Device;
  if (source->Width == FrameWidth && source->Height == FrameHeight) {
    device->GetRenderTargetData(source->Surface, copy->Surface);
    return;
  }
  device->StretchRect(source->Surface, nullptr, target->Surface, nullptr, D3DTEXF_POINT);
  device->GetRenderTargetData(target->Surface, copy->Surface);
}

void CFilterFreeframe::ProcessFrame() {
  CTexture* copy = g_Pool->GetTexture(FrameCopy);
  TLockedRect rect;
  if (!copy || !copy->Lock(&rect)) return;
  const size_t rowBytes = static_cast<size_t>(FrameWidth) * 4;
  FFMixed frame;
  if (rect.Pitch == static_cast<int32_t>(rowBytes)) {
    frame.PointerValue = rect.Bits;
    Call(FF_PROCESSFRAME, frame, PluginInstance);
  } else {
    // FreeFrame frames are tightly packed: padded rows go through a packed copy.
    PackedFrame.resize(static_cast<size_t>(FrameWidth) * FrameHeight);
    char* bits = static_cast<char*>(rect.Bits);
    for (int32_t y = 0; y < FrameHeight; ++y) memcpy(&PackedFrame[y * FrameWidth], bits + y * rect.Pitch, rowBytes);
    frame.PointerValue = PackedFrame.data();
    Call(FF_PROCESSFRAME, frame, PluginInstance);
    for (int32_t y = 0; y < FrameHeight; ++y) memcpy(bits + y * rect.Pitch, &PackedFrame[y * FrameWidth], rowBytes);
  }
  copy->Unlock();
}

void CFilterFreeframe::UploadFrame() {
  const CTexture* target = g_Pool->GetTexture(FrameTarget);
  const CTexture* copy = g_Pool->GetTexture(FrameCopy);
  if (target && copy) g_Renderer.Device->UpdateSurface(copy->Surface, nullptr, target->Surface, nullptr);
}

void CFilterFreeframe::SetVar(int32_t var, const void* value) {
  if (!Initialised || var < 0 || var >= NumParameters() || !value) return;
  SetParameterStruct parameter;
  parameter.ParameterNumber = static_cast<uint32_t>(var);
  parameter.NewParameterValue = *static_cast<const float*>(value);
  parameter.NewParameterMixed.PointerValue = nullptr;
  parameter.NewParameterMixed.FloatValue = parameter.NewParameterValue;
  FFMixed input;
  input.PointerValue = &parameter;
  Call(FF_SETPARAMETER, input, PluginInstance);
}

const void* CFilterFreeframe::GetVar(int32_t var) {
  if (!Initialised || var < 0 || var >= NumParameters()) return nullptr;
  const FFMixed value = Call(FF_GETPARAMETER, static_cast<uint32_t>(var), PluginInstance);
  // All ones is no parameter value: as a float it is not a number.
  if (Failed(value)) return nullptr;
  ParamValue = value.FloatValue;
  return &ParamValue;
}

const TVar* CFilterFreeframe::GetVars() { return Vars.empty() ? CFilter::GetVars() : Vars.data(); }
