/*
 * Passes the filter's calls on to a plug-in library. Init loads the library, looks up its
 * functions and has it create an instance, which the later calls hand back to it; these go through
 * only while Initialised is set. During Draw the arguments are kept in the Saved fields, so that
 * the plug-in can call back into HostCallback to have the layer's states set up.
 */
#include "postfx/filter_dll.h"

#include <tinyxml2.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "base/xml_read.h"
#include "fx/fx.h"
#include "platform/system/dynamic_library.h"
#include "postfx/plugin_library.h"
#include "render/renderer.h"
#include "render/resource_pool.h"
#include "render/texture.h"

namespace {

// One record for every plug-in filter, rewritten before each Filter_Draw.
TFilterDrawInfo SharedDrawInfo;

} // namespace

bool CFilterDLL::Init(const tinyxml2::XMLElement* filter) {
  CFilter::Init(filter);
  const char* library = XmlGetText(filter, "library", nullptr);
  if (!library) {
    LogPrint("ERR: CFilterDLL has no library in filter %s\n", Name.c_str());
    return Fail();
  }
  Library = LoadPluginLibrary("CFilterDLL", library);
  if (!Library) {
    LogPrint("ERR: CFilterDLL can't load library %s\n", library);
    return Fail();
  }
  if (!FindExports(library)) return Fail();

  const int32_t result = CallInit(filter);
  if (result == 0) return true;
  if (result == -1)
    LogPrint("ERR: CFilterDLL version is not compatible with this one (%d)\n", FILTER_PLUGIN_VERSION);
  else
    LogPrint("ERR: CFilterDLL can't load library %s. Return code = %d\n", library, result);
  // Filter_Init was given this field to write to. After a failure its content is dropped, and Fail
  // does not call Filter_End.
  Instance = nullptr;
  return Fail();
}

// A library without one of the seven exports is not a filter plug-in; calling through a missing one would crash.
bool CFilterDLL::FindExports(const char* library) {
  struct TExport {
    const char* Name;
    void** Slot;
  } exports[] = {
      {"Filter_Init", reinterpret_cast<void**>(&PfnInit)},
      {"Filter_End", reinterpret_cast<void**>(&PfnEnd)},
      {"Filter_Run", reinterpret_cast<void**>(&PfnRun)},
      {"Filter_Draw", reinterpret_cast<void**>(&PfnDraw)},
      {"Filter_SetVar", reinterpret_cast<void**>(&PfnSetVar)},
      {"Filter_GetVar", reinterpret_cast<void**>(&PfnGetVar)},
      {"Filter_GetVars", reinterpret_cast<void**>(&PfnGetVars)},
  };
  // Stops at the first missing name. Slots already filled keep their addresses even though Init
  // then unloads the library through Fail, so they must not be called without checking
  // Initialised.
  for (const TExport& e : exports) {
    *e.Slot = GetProcAddress(Library, e.Name);
    if (!*e.Slot) {
      LogPrint("ERR: CFilterDLL can't find %s function in plugin %s\n", e.Name, library);
      return false;
    }
  }
  return true;
}

// Filter_Init with the definition's options; the copies live only for the call.
int32_t CFilterDLL::CallInit(const tinyxml2::XMLElement* filter) {
  std::vector<std::string> names, values;
  for (const tinyxml2::XMLElement* option = filter->FirstChildElement("option"); option;
       option = option->NextSiblingElement("option")) {
    names.push_back(XmlGetAttr(option, "name", "UnnamedOptionName"));
    values.push_back(XmlGetAttr(option, "value", "UnnamedOptionValue"));
  }
  // Pointers are taken only once both lists are complete: a push_back can move the strings, and
  // pointers taken earlier would then dangle.
  std::vector<const char*> namePointers, valuePointers;
  for (size_t i = 0; i < names.size(); ++i) {
    namePointers.push_back(names[i].c_str());
    valuePointers.push_back(values[i].c_str());
  }
  const int32_t count = static_cast<int32_t>(names.size());
  // this goes along as the host handle that HostCallback casts back to a filter. Without options
  // the count is 0 and both arrays are null.
  return PfnInit(FILTER_PLUGIN_VERSION, this, &CFilterDLL::HostCallback, g_Renderer.Device, count,
                 count ? namePointers.data() : nullptr, count ? valuePointers.data() : nullptr, &Instance);
}

// Undoes an Init that has no plug-in instance to end. Library is null when the loading itself
// failed. The result is false so that Init can return it directly.
bool CFilterDLL::Fail() {
  if (Library) FreeLibrary(Library);
  Library = nullptr;
  CFilter::End();
  return false;
}

// The library is unloaded with its last instance: no plug-in code is left mapped that nothing can call.
void CFilterDLL::End() {
  // The destructor calls End too, even for a filter that was never initialised, whose PfnEnd is
  // still null.
  if (!Initialised) return;
  // Must run before FreeLibrary, which may unmap the code being called. Windows counts the loads,
  // so other filters using the same library keep it mapped.
  PfnEnd(Instance);
  Instance = nullptr;
  FreeLibrary(Library);
  Library = nullptr;
  CFilter::End();
}

void CFilterDLL::Run(float dt) {
  CFilter::Run(dt);
  if (Initialised) PfnRun(Instance, dt);
}

void CFilterDLL::Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) {
  if (!Initialised) return;
  const CTexture* target = g_Pool->GetTexture(info->Target);
  // A target missing from the pool reaches the plug-in as a null texture; Filter_Draw is called
  // all the same.
  SharedDrawInfo.Texture = target ? target->Texture : nullptr;
  SharedDrawInfo.U0 = info->SourceUV0[0];
  SharedDrawInfo.V0 = info->SourceUV0[1];
  SharedDrawInfo.U1 = info->SourceUV1[0];
  SharedDrawInfo.V1 = info->SourceUV1[1];
  SharedDrawInfo.Left = renderer->Viewport.left;
  SharedDrawInfo.Top = renderer->Viewport.top;
  SharedDrawInfo.Right = renderer->Viewport.right;
  SharedDrawInfo.Bottom = renderer->Viewport.bottom;
  // Set before Filter_Draw, since HostCallback receives only the filter. The pointers are cleared
  // afterwards because they belong to the caller; the alpha can stay, as HostCallback tests
  // SavedRenderer before using it.
  SavedRenderer = renderer;
  SavedInfo = info;
  SavedLayerAlpha = layerAlpha;
  PfnDraw(Instance, &SharedDrawInfo);
  SavedRenderer = nullptr;
  SavedInfo = nullptr;
}

void CFilterDLL::SetVar(int32_t var, const void* value) {
  if (Initialised) PfnSetVar(Instance, var, value);
}

const void* CFilterDLL::GetVar(int32_t var) { return Initialised ? PfnGetVar(Instance, var) : nullptr; }

const TVar* CFilterDLL::GetVars() {
  const TVar* vars = Initialised ? PfnGetVars(Instance) : nullptr;
  // A plug-in that returns no list is treated like one not loaded: callers get the base class's
  // list.
  return vars ? vars : CFilter::GetVars();
}

// A plug-in that calls back outside its Filter_Draw gets nothing: there is no layer being drawn.
void CFilterDLL::HostCallback(void* host) {
  CFilterDLL* filter = static_cast<CFilterDLL*>(host);
  if (!filter || !filter->SavedRenderer) return;
  // The defaults go first, as they would otherwise undo the blend states set next.
  filter->SavedRenderer->ApplyDefaultStates();
  filter->SetupBlend(filter->SavedRenderer, filter->SavedInfo, filter->SavedLayerAlpha);
}
