#pragma once
// CFilterDLL ("FilterDll"): a layer drawn by a filter plug-in library through the Filter_* interface of
// plugin-api/filter_plugin.h. The definition file names the library and passes it options:
//   <filter filterclass="FilterDll">
//     <library>mosaic.dll</library>
//     <option name="Quality" value="High"/>
//   </filter>
#include <cstdint>

#include "plugin-api/filter_plugin.h"
#include "postfx/filter.h"

class CFilterDLL : public CFilter {
 public:
  ~CFilterDLL() override { CFilterDLL::End(); }

  bool Init(const tinyxml2::XMLElement* filter) override;
  void End() override;
  void Run(float dt) override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  bool CanSkipHiddenDraw() const override { return false; } // a plug-in may keep state between frames
  bool FeedsBack() const override { return true; }
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  HMODULE Library = nullptr;
  void* Instance = nullptr;
  TFilterInitFunc PfnInit = nullptr;
  TFilterEndFunc PfnEnd = nullptr;
  TFilterRunFunc PfnRun = nullptr;
  TFilterDrawFunc PfnDraw = nullptr;
  TFilterSetVarFunc PfnSetVar = nullptr;
  TFilterGetVarFunc PfnGetVar = nullptr;
  TFilterGetVarsFunc PfnGetVars = nullptr;
  // The arguments of the Draw in progress, for the host callback; null outside Draw.
  CRenderer* SavedRenderer = nullptr;
  const TFXTargetInfo* SavedInfo = nullptr;
  float SavedLayerAlpha = 0;

 private:
  bool FindExports(const char* library);
  int32_t CallInit(const tinyxml2::XMLElement* filter);
  bool Fail();
  static void HostCallback(void* host);
};
