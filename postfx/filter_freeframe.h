#pragma once
// CFilterFreeframe ("FilterFreeframe"): a layer processed by a FreeFrame 1.0 video-effect plug-in. Each frame the
// layer's target is copied to system memory at the plug-in's frame size, processed in place by the plug-in, and
// uploaded and drawn with the layer's alpha and blend. The plug-in's parameters are the filter's sliders.
//   <filter filterclass="FilterFreeframe">
//     <plugin>invert.dll</plugin> <width>256</width> <height>256</height>
//   </filter>
#include <cstdint>
#include <vector>

#include "platform/system/win_types.h"
#include "postfx/filter.h"
#include "postfx/freeframe.h"

class CFilterFreeframe : public CFilter {
 public:
  ~CFilterFreeframe() override { CFilterFreeframe::End(); }

  bool Init(const tinyxml2::XMLElement* filter) override;
  void End() override;
  void Draw(CRenderer* renderer, const TFXTargetInfo* info, float layerAlpha) override;
  bool CanSkipHiddenDraw() const override { return false; } // a plug-in may keep state between frames
  bool FeedsBack() const override { return true; }
  void SetVar(int32_t var, const void* value) override;
  const void* GetVar(int32_t var) override;
  const TVar* GetVars() override;

  // The frame path of Draw, step by step (the benchmark times each).
  // The layer's target, scaled to the frame size on the GPU when it differs, into FrameCopy.
  void ReadBackFrame(const TFXTargetInfo* info);
  // processFrame on FrameCopy's pixels, in place; skipped when the copy cannot be locked.
  void ProcessFrame();
  // FrameCopy back into FrameTarget.
  void UploadFrame();

  HMODULE Library = nullptr;
  FF_Main_FuncPtr PlugMain = nullptr;
  int32_t FrameWidth = 256, FrameHeight = 256;
  int32_t FrameTarget = -1;
  int32_t FrameCopy = -1;
  void* PluginInstance = nullptr;
  std::vector<TVar> Vars; // one slider per parameter, then the end record
  float ParamValue = 0;

 private:
  FFMixed Call(uint32_t code, FFMixed input, void* instance = nullptr);
  FFMixed Call(uint32_t code, uint32_t input, void* instance = nullptr);
  // code with a VideoInfoStruct of the frame size.
  FFMixed CallWithFrameFormat(uint32_t code);
  bool InitialisePlugin(const char* plugin);
  bool CreateFrames(const char* plugin);
  bool Instantiate(const char* plugin);
  void BuildVars();
  void ReleaseFrames();
  void Unload(bool initialised);
  bool Fail(bool initialised);
  int32_t NumParameters() const { return static_cast<int32_t>(Vars.size()) - 1; }

  std::vector<uint32_t> PackedFrame; // the frame when the locked copy's rows are padded
};
