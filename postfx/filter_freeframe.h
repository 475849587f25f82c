#pragma once
// CFilterFreeframe ("FilterFreeframe"): a layer processed by a FreeFrame 1.0 video-effect plug-in. Each frame the
// layer's target is copied to system memory at the plug-in's frame size, processed in place by the plug-in, and
// uploaded and drawn with the layer's alpha and blend. The plug-in's parameters are the filter's sliders. Only
// one-input effects are hosted. A plug-in that ends (crash, hang, garbage: see freeframe_worker.h) leaves the
// layer to the plain filter; a frame the plug-in fails is shown unprocessed.
//   <filter filterclass="FilterFreeframe">
//     <plugin>invert.dll</plugin> <width>256</width> <height>256</height>
//   </filter>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "postfx/filter.h"
#include "postfx/freeframe_plugin.h"

class CFilterFreeframe : public CFilter {
 public:
  // Bounds on what a plug-in reports and a definition asks for: beyond them a count is damage, not a request.
  static constexpr int32_t kMaxParameters = 256;
  static constexpr int32_t kMaxFrameSide = 4096;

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
  // processFrame on FrameCopy's pixels, in place; skipped when the copy cannot be locked. False when the plug-in
  // failed or ended: the frame is then not the plug-in's.
  bool ProcessFrame();
  // FrameCopy back into FrameTarget.
  void UploadFrame();

  std::unique_ptr<CFreeframePlugin> Plugin; // in this process or in a worker (freeframe_plugin.h)
  std::string PluginName;                   // as the definition names it, for log lines
  int32_t FrameWidth = 256, FrameHeight = 256;
  int32_t FrameTarget = -1;
  int32_t FrameCopy = -1;
  std::vector<TVar> Vars; // one slider per parameter, then the end record
  float ParamValue = 0;

 private:
  bool CheckFrameSize();
  bool InitialisePlugin();
  bool RefuseMixer();
  bool CreateFrames();
  bool Instantiate();
  void BuildVars();
  void ReleaseFrames();
  bool Fail(bool initialised);
  // True once the plug-in has ended (crashed, hung, answered garbage); the first time, says so in the log.
  bool Faulted();
  int32_t NumParameters() const { return static_cast<int32_t>(Vars.size()) - 1; }

  bool FaultLogged = false;
  bool FailWarned = false; // processFrame's FF_FAIL is logged once per instance
};
