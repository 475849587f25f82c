/*
 * Runs a layer's picture through a FreeFrame plug-in on the CPU. Init opens the plug-in,
 * initialises it, makes the two frame textures, instantiates it and builds the sliders, in that
 * order, and Fail undoes whatever was done. Draw then copies the target to system memory, lets the
 * plug-in work on it, uploads it and draws it. Calls into the plug-in are followed by a check of
 * Faulted, and once that is true the layer is drawn by CFilter::Draw.
 */
#include "postfx/filter_freeframe.h"

#include <tinyxml2.h>

#include <cstring>

#include "base/log.h"
#include "base/xml_read.h"
#include "fx/fx.h"
#include "postfx/freeframe_calls.h"
#include "postfx/plugin_library.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

bool CFilterFreeframe::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  const char* plugin = XmlGetText(filter, "plugin", nullptr);
  if (!plugin) {
    LogPrint("ERR: CFilterFreeframe has no plugin in filter %s\n", Name.c_str());
    return Fail(false);
  }
  PluginName = plugin;
  std::string searched;
  const std::string path = FindPluginLibrary("CFilterFreeframe", plugin, &searched);
  if (path.empty()) {
    LogPrint("ERR: CFilterFreeframe can't load library %s\n", plugin);
    if (!searched.empty()) LogPrint("  %s\n", searched.c_str());
    return Fail(false);
  }
  FrameWidth = XmlGetInt(filter, "width", 256);
  FrameHeight = XmlGetInt(filter, "height", 256);
  // Checked before the plug-in is opened, because the same size is handed to it and used for both
  // textures.
  if (!CheckFrameSize()) return Fail(false);
  FreeframeOpening how = FreeframeOpening::Opened;
  std::string reason;
  Plugin = OpenFreeframePlugin(path, FrameWidth, FrameHeight, how, reason);
  switch (how) {
  case FreeframeOpening::Opened:
    break;
  case FreeframeOpening::LibraryDidNotLoad:
    LogPrint("  %s\n", reason.c_str());
    LogPrint("ERR: CFilterFreeframe can't load library %s\n", plugin);
    return Fail(false);
  case FreeframeOpening::NoPlugMain:
    LogPrint("ERR: CFilterFreeframe can't find plugMain function in plugin %s\n", plugin);
    return Fail(false);
  case FreeframeOpening::WorkerDidNotStart:
    LogPrint("ERR: CFilterFreeframe can't run plugin %s in a worker: %s\n", plugin, reason.c_str());
    return Fail(false);
  }
  // Up to here the plug-in has not accepted initialisation, so Fail must not deinitialise it; from
  // the next line on it must.
  if (!InitialisePlugin()) return Fail(false);
  if (!RefuseMixer() || !CreateFrames() || !Instantiate()) return Fail(true);
  BuildVars();
  // The calls in BuildVars return nothing to test, so a plug-in that ended while its parameters
  // were being read is caught here.
  if (Faulted()) return Fail(true);
  return true;
}

bool CFilterFreeframe::CheckFrameSize() {
  if (FrameWidth <= 0 || FrameHeight <= 0) {
    LogPrint("ERR: CFilterFreeframe can't make a %dx%d frame for plugin %s\n", FrameWidth, FrameHeight,
             PluginName.c_str());
    return false;
  }
  // Each side is bounded on its own: 4096x4096 passes, 4097x16 is refused.
  if (FrameWidth <= kMaxFrameSide && FrameHeight <= kMaxFrameSide) return true;
  LogPrint("ERR: CFilterFreeframe can't make a %dx%d frame for plugin %s: frames are at most %dx%d\n", FrameWidth,
           FrameHeight, PluginName.c_str(), kMaxFrameSide, kMaxFrameSide);
  return false;
}

bool CFilterFreeframe::InitialisePlugin() {
  const FFMixed result = Plugin->Initialise();
  if (result.UIntValue == FF_SUCCESS) return true;
  // A plug-in that ended has been logged by Faulted already, so the messages below are kept for
  // one that answered with a refusal.
  if (Faulted()) return false;
  if (FreeframeFailed(result))
    LogPrint("ERR: CFilterFreeframe version is not compatible with plugin %s\n", PluginName.c_str());
  else
    LogPrint("ERR: CFilterFreeframe can't load plugin %s. Return code = %d\n", PluginName.c_str(),
             static_cast<int32_t>(result.UIntValue));
  return false;
}

// A mixer (a luma key, a cross-fade) needs a second frame that a layer does not have.
bool CFilterFreeframe::RefuseMixer() {
  const FFMixed inputs = Plugin->Call(FF_GETPLUGINCAPS, FF_CAP_MINIMUMINPUTFRAMES);
  if (Faulted()) return false;
  // True means the plug-in can be hosted. One that does not answer the question is accepted like
  // one that needs 0 or 1 inputs; an answer of 2 is refused.
  if (FreeframeFailed(inputs) || inputs.UIntValue <= 1) return true;
  LogPrint("ERR: CFilterFreeframe refuses plugin %s: it mixes %u inputs, and only one-input effects are hosted\n",
           PluginName.c_str(), inputs.UIntValue);
  return false;
}

bool CFilterFreeframe::CreateFrames() {
  // FrameTarget is the video memory side that is drawn, and also the scratch surface for scaling.
  // FrameCopy is in system memory, where the plug-in can reach the pixels.
  FrameTarget = g_Pool->CreateTexture(FrameWidth, FrameHeight, D3DFMT_A8R8G8B8, false, true, false, 0);
  FrameCopy = g_Pool->CreateTexture(FrameWidth, FrameHeight, D3DFMT_A8R8G8B8, false, false, false, kTextureSystemMemory);
  if (FrameTarget >= 0 && FrameCopy >= 0) return true;
  LogPrint("ERR: CFilterFreeframe can't make a %dx%d frame for plugin %s\n", FrameWidth, FrameHeight,
           PluginName.c_str());
  return false;
}

bool CFilterFreeframe::Instantiate() {
  const FFMixed instance = Plugin->Instantiate();
  if (!FreeframeFailedPointer(instance)) return true;
  if (!Faulted()) LogPrint("ERR: CFilterFreeframe can't instantiate plugin %s\n", PluginName.c_str());
  return false;
}

// One slider per parameter, named by the plug-in and set to its default.
void CFilterFreeframe::BuildVars() {
  const FFMixed count = Plugin->Call(FF_GETNUMPARAMETERS, 0u);
  uint32_t n = FreeframeFailed(count) ? 0 : count.UIntValue;
  if (n > static_cast<uint32_t>(kMaxParameters)) {
    LogPrint("WAR: CFilterFreeframe plugin %s reports %u parameters: the first %d are its sliders\n",
             PluginName.c_str(), n, kMaxParameters);
    n = kMaxParameters;
  }
  // Sized before the loop because SetVar checks its index against NumParameters, which is the size
  // less one: 3 parameters give 4 records and indices 0 to 2. The records start zeroed, which also
  // ends the names copied below.
  Vars.assign(n + 1, TVar{});
  for (uint32_t i = 0; i < n && !Faulted(); ++i) {
    TVar& var = Vars[i];
    var.Class = VAR_SLIDER;
    var.Index = static_cast<int32_t>(i);
    var.Flag = 1;
    char name[FF_PARAMETER_NAME_SIZE];
    // 16 characters that need not end in NUL; the record keeps 15 and its terminator.
    if (!FreeframeFailedPointer(Plugin->ParameterName(i, name))) {
      // A name that fills all 16 characters has no NUL, so length becomes 16 and the copy is cut
      // to 15.
      const void* end = memchr(name, '\0', sizeof name);
      const size_t length = end ? static_cast<const char*>(end) - name : sizeof name;
      memcpy(var.Name, name, length < sizeof var.Name ? length : sizeof var.Name - 1);
    }
    const FFMixed value = Plugin->Call(FF_GETPARAMETERDEFAULT, i);
    // Goes through SetVar so that the plug-in itself is set to its reported default, not just the
    // slider.
    if (!FreeframeFailed(value)) SetVar(static_cast<int32_t>(i), &value.FloatValue);
  }
  Vars[n].Class = VAR_END;
}

void CFilterFreeframe::ReleaseFrames() {
  g_Pool->ReleaseTexture(FrameTarget);
  g_Pool->ReleaseTexture(FrameCopy);
  FrameTarget = FrameCopy = -1;
}

bool CFilterFreeframe::Fail(bool initialised) {
  // Needs the plug-in still open, so it comes before the reset. Callers pass true only after
  // InitialisePlugin succeeded, when Plugin is not null.
  if (initialised) Plugin->DeInitialise();
  Plugin.reset();
  ReleaseFrames();
  Vars.clear();
  CFilter::End();
  return false;
}

bool CFilterFreeframe::Faulted() {
  // A null Plugin counts as no fault, so this can be asked at any stage.
  if (!Plugin || Plugin->Fault().empty()) return false;
  if (!FaultLogged)
    LogPrint("ERR: CFilterFreeframe plugin %s %s: the layer is drawn with the plain filter\n", PluginName.c_str(),
             Plugin->Fault().c_str());
  FaultLogged = true;
  return true;
}

void CFilterFreeframe::End() {
  if (!Initialised) return;
  Plugin->DeInstantiate();
  Plugin->DeInitialise();
  // Called for its log line only: a plug-in that ended during the two calls above is reported
  // before its record is dropped.
  Faulted();
  Plugin.reset();
  ReleaseFrames();
  Vars.clear();
  CFilter::End();
}

void CFilterFreeframe::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  if (!Initialised) return;
  // Covers a plug-in that ended earlier, for example in SetVar, and saves the copies for a frame
  // it could not process.
  if (Faulted()) {
    CFilter::Draw(renderer, info, layerAlpha);
    return;
  }
  renderer->ApplyDefaultStates();
  // The copies run outside a scene.
  renderer->EndScene();
  // The three steps share FrameCopy and must run in this order. Without a processed frame the
  // upload is skipped, and CFilter::Draw shows info's target, which the plug-in never touched.
  ReadBackFrame(info);
  const bool processed = ProcessFrame();
  if (processed) UploadFrame();
  renderer->SetRenderTarget(-1);
  renderer->BeginScene();
  if (!processed) {
    CFilter::Draw(renderer, info, layerAlpha);
    return;
  }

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
  // GetRenderTargetData cannot scale, so only a target of exactly the frame size is copied
  // directly.
  if (source->Width == FrameWidth && source->Height == FrameHeight) {
    device->GetRenderTargetData(source->Surface, copy->Surface);
    return;
  }
  // A 1024x768 target for a 256x256 frame is first scaled into FrameTarget with point sampling.
  // Overwriting FrameTarget does no harm, as UploadFrame replaces it before it is drawn.
  device->StretchRect(source->Surface, nullptr, target->Surface, nullptr, D3DTEXF_POINT);
  device->GetRenderTargetData(target->Surface, copy->Surface);
}

bool CFilterFreeframe::ProcessFrame() {
  CTexture* copy = g_Pool->GetTexture(FrameCopy);
  TLockedRect rect;
  // A failed lock counts as processed, so Draw goes on to upload and show what FrameCopy holds.
  if (!copy || !copy->Lock(&rect)) return true;
  const FFMixed result = Plugin->ProcessFrame(rect.Bits, rect.Pitch);
  copy->Unlock();
  // Asked before the result is read, so that a plug-in that ended is not also logged as one that
  // failed a frame.
  if (Faulted()) return false;
  if (!FreeframeFailed(result)) return true;
  if (!FailWarned)
    LogPrint("WAR: CFilterFreeframe plugin %s failed processFrame (FF_FAIL): its frames are shown unprocessed\n",
             PluginName.c_str());
  FailWarned = true;
  return false;
}

void CFilterFreeframe::UploadFrame() {
  const CTexture* target = g_Pool->GetTexture(FrameTarget);
  const CTexture* copy = g_Pool->GetTexture(FrameCopy);
  if (target && copy) g_Renderer.Device->UpdateSurface(copy->Surface, nullptr, target->Surface, nullptr);
}

void CFilterFreeframe::SetVar(int32_t var, const void* value) {
  // With Vars empty NumParameters is -1, so this test turns away every index.
  if (!Initialised || var < 0 || var >= NumParameters() || !value) return;
  Plugin->SetParameter(static_cast<uint32_t>(var), *static_cast<const float*>(value));
  Faulted();
}

const void* CFilterFreeframe::GetVar(int32_t var) {
  if (!Initialised || var < 0 || var >= NumParameters()) return nullptr;
  const FFMixed value = Plugin->Call(FF_GETPARAMETER, static_cast<uint32_t>(var));
  // All ones is no parameter value: as a float it is not a number.
  if (Faulted() || FreeframeFailed(value)) return nullptr;
  // The caller gets a pointer to this one field, so the next successful GetVar, for whichever
  // parameter, overwrites the value.
  ParamValue = value.FloatValue;
  return &ParamValue;
}

const TVar* CFilterFreeframe::GetVars() { return Vars.empty() ? CFilter::GetVars() : Vars.data(); }
